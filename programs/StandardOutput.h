#pragma once
// How a command-line program's standard output is buffered.

namespace vendil {

// Lets standard output keep its text in a buffer of its own, without passing each piece through the
// C library, and write full blocks from a thread of its own while the program goes on (a long trace
// to a file then costs little more than its formatting); unless it is a terminal, which is set to
// flush every write (unitbuf), so that lines keep appearing as they are written, those a trace would
// otherwise gather into pieces too. Standard error stays tied to it, so that a message there still
// follows what was written before it. Call before anything is written.
void bufferStandardOutput();

}  // namespace vendil
