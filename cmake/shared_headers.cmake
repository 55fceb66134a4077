# The outside headers that nearly every file includes (the standard library,
# Qt, GoogleTest) are compiled once per build into precompiled headers that
# the targets share; parsing them again in every file took most of the build.
# A precompiled header serves only files compiled with its own flags, so
# there is one set for the program's libraries, one for its programs and two
# for the tests, which are built without optimisation.

set(vorlo_std_headers <algorithm> <array> <atomic> <chrono> <cstdint> <functional>
    <map> <memory> <optional> <string> <utility> <vector>)
set(vorlo_qt_headers <QtCore/QByteArray> <QtCore/QDir> <QtCore/QElapsedTimer>
    <QtCore/QFile> <QtCore/QString> <QtCore/QTemporaryDir> <QtCore/QTimer> <QtGui/QImage>
    <QtGui/QPainter> <QtGui/QGuiApplication> <QtWidgets/QApplication> <QtWidgets/QWidget>)
set(vorlo_test_headers <gtest/gtest.h> <gmock/gmock.h>)

file(WRITE ${CMAKE_BINARY_DIR}/shared_headers_lib.cpp "")
file(WRITE ${CMAKE_BINARY_DIR}/shared_headers_exe.cpp "int main() { return 0; }\n")

# vorlo_header_set(NAME lib|exe OPTIONS... LIBS... HEADERS...)
function(vorlo_header_set name kind)
    cmake_parse_arguments(S "" "" "OPTIONS;LIBS;HEADERS" ${ARGN})
    if(kind STREQUAL "lib")
        add_library(${name} STATIC ${CMAKE_BINARY_DIR}/shared_headers_lib.cpp)
    else()
        add_executable(${name} ${CMAKE_BINARY_DIR}/shared_headers_exe.cpp)
    endif()
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${name} PRIVATE ${S_LIBS})
    target_compile_options(${name} PRIVATE ${S_OPTIONS})
    target_precompile_headers(${name} PRIVATE ${S_HEADERS})
    vorlo_warnings(${name})
endfunction()

# Whether target links a library matching `wanted`, directly or through the
# project's own libraries.
function(vorlo_links target wanted out)
    set(${out} FALSE PARENT_SCOPE)
    get_target_property(libs ${target} LINK_LIBRARIES)
    foreach(lib ${libs})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib MATCHES "${wanted}")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${lib} AND lib MATCHES "^vorlo_")
            vorlo_links(${lib} "${wanted}" found)
            if(found)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
endfunction()

function(vorlo_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(child ${children})
        vorlo_targets_below(${child} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Which set a target uses, or none: the rules' library and the card library
# (hidden symbols) keep to themselves, as do the test libraries, the test
# programs without GoogleTest and the fuzz targets, which build the code
# they fuzz with its own flags.
function(vorlo_header_set_for target out)
    set(${out} "" PARENT_SCOPE)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(visibility OR target MATCHES "^vorlo_headers_" OR dir MATCHES "/tests/fuzz$"
       OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
        return()
    endif()
    vorlo_links(${target} "^Qt6::Widgets$" qt)
    vorlo_links(${target} "^GTest::" gtest)
    file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${dir})
    if(where MATCHES "^tests(/|$)")
        if(NOT type STREQUAL "EXECUTABLE" OR NOT gtest)
            return()
        elseif(qt)
            set(${out} vorlo_headers_tests_qt PARENT_SCOPE)
        else()
            set(${out} vorlo_headers_tests PARENT_SCOPE)
        endif()
    elseif(qt AND type STREQUAL "EXECUTABLE")
        set(${out} vorlo_headers_program PARENT_SCOPE)
    elseif(qt)
        set(${out} vorlo_headers_library PARENT_SCOPE)
    endif()
endfunction()

function(vorlo_share_headers)
    set(product ${vorlo_std_headers} ${vorlo_qt_headers})
    vorlo_header_set(vorlo_headers_library lib LIBS Qt6::Widgets HEADERS ${product})
    vorlo_header_set(vorlo_headers_program exe LIBS Qt6::Widgets HEADERS ${product})
    if(TARGET GTest::gtest)
        vorlo_header_set(vorlo_headers_tests exe OPTIONS ${VORLO_TEST_OPTIONS}
                         LIBS GTest::gtest GTest::gmock
                         HEADERS ${vorlo_std_headers} ${vorlo_test_headers})
        vorlo_header_set(vorlo_headers_tests_qt exe OPTIONS ${VORLO_TEST_OPTIONS}
                         LIBS Qt6::Widgets GTest::gtest GTest::gmock
                         HEADERS ${product} ${vorlo_test_headers})
    endif()
    vorlo_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        vorlo_header_set_for(${target} set)
        if(set)
            target_precompile_headers(${target} REUSE_FROM ${set})
        endif()
    endforeach()
endfunction()
