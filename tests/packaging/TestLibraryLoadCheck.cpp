#include "core/LibraryLoadCheck.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

bool InThisProcess(const std::string& path)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

struct LoadCase {
    const char* name;
    std::string library;
    // Part of the reason given, or "" for a library that loads.
    std::string problem;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class LibraryLoadCheckTest : public ::testing::TestWithParam<LoadCase> {};

// The dependent library is built without a search path: its dependency, in a
// folder of its own, is found by nothing the test runs with.
TEST_P(LibraryLoadCheckTest, SaysWhyALibraryCannotBeLoadedAndLoadsNothingHere)
{
    const std::string problem = kavindo::LibraryLoadProblem(GetParam().library);
    if (GetParam().problem.empty())
        EXPECT_EQ(problem, "");
    else
        EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
    EXPECT_FALSE(InThisProcess(GetParam().library));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryLoadCheckTest,
    ::testing::Values(LoadCase{"FoundByPath", LOAD_CHECK_DEPENDENCY_PATH, ""},
                      LoadCase{"MissingFile", "/nonexistent/libSorvane.so", "/nonexistent/libSorvane.so"},
                      LoadCase{"MissingDependency", LOAD_CHECK_DEPENDENT_PATH, "libload_check_dependency.so"},
                      LoadCase{"BareNameNotOnTheSearchPath", "libSorvaneMissing.so", "libSorvaneMissing.so"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
