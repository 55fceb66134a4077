#pragma once
// Short, stable names for table cases ("case3"), so that CTest lists them
// readably instead of as the bytes of the parameter.
#include <gtest/gtest.h>
#include <string>

struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        return "case" + std::to_string(info.index);
    }
};
