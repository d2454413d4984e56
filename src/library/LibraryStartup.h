// Start-up of the library: the layer that knows both the export engine and
// the writers hands the engine its writers' registration functions.
//
// Loading the shared library runs StartKvPublic once (a static initialiser
// of LibraryStartup.cpp); the exported functions call it too, and so does a
// program that links the static library and uses the engine, the commands or
// the writers directly (the command-line host, the generators of the reader
// tests, the benchmarks).  Calls after the first change nothing.
#pragma once

namespace kv {

// Hands the export engine the writers' registration functions in their
// documented order: Excel workbook (kind 1), then the text family: HTML page
// (kind 2), text file (kind 4), XML document (kind 3).  The engine runs them
// at its start-up.
void StartKvPublic();

}  // namespace kv
