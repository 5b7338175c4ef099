#pragma once
// How every program ends: a run that runs out of memory and output that never arrived are told on
// one line of standard error with a failing exit code, never by an abort or silence.
#include <functional>

namespace vendil {

// The exit code of a program whose output or memory failed it.
constexpr int exitProgramFailed = 1;

// Runs a program's body and returns the code the process should end with. A broken pipe comes back
// as a write error instead of ending the process unseen. A std::bad_alloc out of the body gives
// "<program>: out of memory". Once the body is done, standard output is flushed; when anything
// written to it was lost (a full disk, a closed pipe), "<program>: cannot write standard output"
// with the system's reason, and the code becomes exitProgramFailed unless the body already failed.
int runProgram(const char* program, const std::function<int()>& body);

}  // namespace vendil
