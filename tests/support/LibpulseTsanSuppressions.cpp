// ThreadSanitizer's suppressions for the test binaries that run the
// PulseAudio client library. The library is not built with ThreadSanitizer:
// it hands memory between threads through its own lock-free lists and
// queues, whose atomics the tool cannot see. Each entry names a function of
// the library whose own accesses are suppressed; none of them calls back into
// the program, so a race in the program (even in a callback the library
// makes) is still reported. Other builds never call this.

extern "C" const char* __tsan_default_suppressions()
{
    return "race:pa_mutex_lock\n"
           "race:pa_srbchannel_read\n"
           "race:pa_packet_new_data\n"
           "race:pa_iochannel_read_with_ancil_data\n"
           // Tag structures come from a lock-free list shared by every
           // connection (several, on their own threads, when the output
           // reconnects while a recording runs).
           "race:pa_tagstruct_puts\n"
           "race:pa_tagstruct_put_arbitrary\n";
}
