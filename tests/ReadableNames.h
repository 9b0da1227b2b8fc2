#pragma once
// Names a parameterised test's cases after their parameters as they print (give the parameter type a
// PrintTo), so that a case reads "count_3_spread_60_centre_180_1" in the test list and in a failure instead
// of
// "/1" and a dump of bytes. The case's index keeps two cases that print alike apart.
//
//   INSTANTIATE_TEST_SUITE_P(Table, MySuite, ::testing::Values(...), testing_names::Readable());
//
// A table whose cases carry a `name` takes ByName(); a parameter whose PrintTo is already a name takes
// Printed().
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testing_names {

struct Readable {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        const std::string printed = ::testing::PrintToString(info.param);
        std::string name;
        for (char c : printed) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        if (!name.empty() && name.back() != '_') name += '_';
        return name + std::to_string(info.index);
    }
};

struct ByName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

struct Printed {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return ::testing::PrintToString(info.param);
    }
};

}  // namespace testing_names
