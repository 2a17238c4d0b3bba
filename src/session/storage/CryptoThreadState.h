#pragma once

#include <openssl/crypto.h>

// OpenSSL keeps state per thread (the error queue above all) and frees it from a thread-exit hook of its own. A
// pool thread ends late: when the program exits, the pool's threads are still winding down while the library's
// own clean-up runs on the main thread and removes that hook, and whatever such a thread still held is lost.
// Work that calls OpenSSL on a pool thread therefore holds one of these, which hands the thread's state back when
// the work returns; a later call on the same thread simply builds it anew.
class CryptoThreadState
{
public:
    CryptoThreadState() = default;
    ~CryptoThreadState() { OPENSSL_thread_stop(); }
    CryptoThreadState(const CryptoThreadState&) = delete;
    CryptoThreadState& operator=(const CryptoThreadState&) = delete;
};
