#pragma once

#include <string>
#include <vector>

namespace kavindo {

// The program that tries to load libraries on another's behalf; it is
// installed beside the libraries the program loads by name.
inline constexpr const char* kLoadCheckProgram = "kavindo-load-check";

// Why each library (a name as OpenLibrary takes it) cannot be loaded, or ""
// for one that can, in the order given. The libraries are loaded by
// kLoadCheckProgram, in a process of its own: what they pull in never enters
// this one (the web-service client's TLS libraries, once loaded, can never be
// unloaded). Where that program cannot be run, each library is loaded here and
// unloaded again.
std::vector<std::string> LibraryLoadProblems(const std::vector<std::string>& names);

} // namespace kavindo
