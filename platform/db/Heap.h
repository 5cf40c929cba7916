// How the program's process takes its memory from the system.
#pragma once

namespace vdb {

// Starts the program again, at once, with the C library's heap on
// transparent huge pages (the tunable glibc.malloc.hugetlb=1), unless its
// environment already names that tunable. A workbook of 20,000 lines or a
// long list grows the heap by tens of megabytes, and each 4 KB page of it
// is a fault of its own when first touched (73,000 faults in the sales
// import of 20,000 lines, a fifth of its time on a virtual machine); on
// huge pages the same import takes about 2,000. The tunable is read only
// when a process starts, so it cannot be set later. Call it first thing in
// main, before any thread or file is opened; when the program cannot be
// started again it goes on as it is.
void startWithHugePageHeap(char** argv);

} // namespace vdb
