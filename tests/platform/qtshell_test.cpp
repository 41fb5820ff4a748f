/*
 * Checks QtShell's event yielding, its abandon state and its seeded random numbers. yield runs
 * events already queued on the application and returns. Once abandon has been called, even from
 * inside those events, yield throws base::Abandoned on every later call. rnd is checked for range,
 * spread and repeatability from seed.
 */
#include "platform/qtshell.h"

#include "base/failure.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace quillbrook::platform {
namespace {

TEST(QtShell, YieldRunsPendingEventsAndReturns) {
    QtShell shell;
    bool ran = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    shell.yield();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(shell.isAbandoned());
}

TEST(QtShell, AbandonDuringTheEventsOfAYieldEndsThatYield) {
    QtShell shell;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { shell.abandon(); }, Qt::QueuedConnection);
    EXPECT_THROW(shell.yield(), base::Abandoned);
    EXPECT_TRUE(shell.isAbandoned());
    EXPECT_THROW(shell.yield(), base::Abandoned);
}

TEST(QtShell, RndStaysInTheHalfOpenUnitRangeAndCoversIt) {
    QtShell shell;
    shell.seed(12345);
    std::vector<int> hits(100, 0);
    for (int draw = 0; draw < 100'000; ++draw) {
        const double value = shell.rnd();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        // value is below 1, so value * 100 truncates to a bucket from 0 to 99. 100,000 draws give
        // about 1,000 per bucket, and 800 to 1,200 is the accepted spread.
        ++hits[static_cast<int>(value * 100)];
    }
    for (int bucket = 0; bucket < 100; ++bucket) {
        EXPECT_GT(hits[bucket], 800) << "r = " << bucket + 1;
        EXPECT_LT(hits[bucket], 1200) << "r = " << bucket + 1;
    }
}

TEST(QtShell, SameSeedRepeatsTheSequence) {
    QtShell first;
    QtShell second;
    first.seed(41000);
    second.seed(41000);
    std::vector<double> a;
    std::vector<double> b;
    for (int draw = 0; draw < 5; ++draw) {
        a.push_back(first.rnd());
        b.push_back(second.rnd());
    }
    EXPECT_EQ(a, b);
    // A neighbouring seed must already give a different first draw.
    second.seed(41001);
    EXPECT_NE(second.rnd(), a.front());
}

}  // namespace
}  // namespace quillbrook::platform
