// Pictures read ahead on worker threads: the program gets the same picture
// as one read when asked, once from the read-ahead and afterwards anew.
#include "resources/resources.h"

#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

TEST(ReadAhead, GivesTheSamePicturesAsReadingThemWhenAsked) {
    const char16_t* names[] = {u"txt", u"hig", u"rahmen", u"aus"};
    std::vector<QImage> direct;
    for (const char16_t* name : names) {
        direct.push_back(res::bitmap(QStringView(name)));
        ASSERT_FALSE(direct.back().isNull());
    }
    // Asked for at once (perhaps before a worker began) and after they are done.
    for (const bool waitForWorkers : {false, true}) {
        SCOPED_TRACE(waitForWorkers ? "after the workers" : "at once");
        res::readAhead({u"txt", u"hig", u"RAHMEN", u"aus", u"aus", u"no such picture"});
        if (waitForWorkers) {
            QThreadPool::globalInstance()->waitForDone();
        }
        for (size_t i = 0; i < std::size(names); ++i) {
            EXPECT_EQ(res::bitmap(QStringView(names[i])), direct[i]) << i;
            EXPECT_EQ(res::bitmap(QStringView(names[i])), direct[i]) << i << ", again";
        }
    }
    EXPECT_TRUE(res::bitmap(u"no such picture").isNull());
}

// Pictures read ahead on a guess that did not come true are dropped, those
// begun and those not; the program reads them anew when asked.
TEST(ReadAhead, DroppedPicturesAreReadAnewWhenAsked) {
    const QImage txt = res::bitmap(u"txt");
    const QImage hig = res::bitmap(u"hig");
    for (int round = 0; round < 3; ++round) {
        res::readAhead({u"txt", u"hig", u"aus"});
        res::dropReadAhead();
        EXPECT_EQ(res::bitmap(u"txt"), txt) << round;
        EXPECT_EQ(res::bitmap(u"hig"), hig) << round;
    }
    res::dropReadAhead(); // with nothing ahead
    EXPECT_EQ(res::bitmap(u"txt"), txt);
}

} // namespace
