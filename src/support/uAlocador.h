#pragma once

// Process-wide settings of the memory allocator, made once at the start of main.
//
// The import updates the stock rows one statement at a time, and SQLite takes and gives back a
// block for each statement's savepoint. With glibc's default, giving back the block at the top of
// a small heap returned the memory to the system and the next statement asked for it again: two
// system calls and freshly zeroed pages per statement, about a sixth of the processor time of a
// catch-up of many small files. The heap now keeps up to 32 MiB of free memory at its top.
void AjustaAlocador();
