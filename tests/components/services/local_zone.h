// Tests of local time in a zone with daylight saving: Central European time, whose changes fall on the last Sundays
// of March and October.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

class InCentralEurope : public ::testing::Test {
protected:
    void SetUp() override { Zone("Europe/Berlin"); }
    void TearDown() override { Zone(nullptr); }
    static void Zone(const char* tz) {
        if (tz != nullptr)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        tzset();
    }
};
