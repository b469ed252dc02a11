// A stand-in for the provincial card-reader library: the same exports and buffers, answers set
// by the test through StandIn_Set. Built without ReadSFZ when STANDIN_WITHOUT_READSFZ is set.
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
// The reader's own calls carry __stdcall on Windows while the StandIn_ helpers keep the default
// convention; a caller must declare each accordingly.
#define STANDIN_CALL __stdcall
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#define STANDIN_CALL
#endif

namespace {
// These values last as long as the library stays loaded. StandIn_Set does not reset g_initCalls,
// so a test has to compare the count with an earlier one.
int g_initResult = 0;
int g_initCalls = 0;
int g_readResult = 0;
char g_answer[8192] = "";
char g_lastInit[1024] = "";

// Text that does not fit is cut to len - 1 characters and still terminated. len must not be
// negative, because the cast would turn it into a huge size.
int answer(char *buf, int len)
{
    std::snprintf(buf, static_cast<size_t>(len), "%s", g_answer);
    return g_readResult;
}
} // namespace

STANDIN_EXPORT void StandIn_Set(int initResult, int readResult, const char *text)
{
    g_initResult = initResult;
    g_readResult = readResult;
    std::snprintf(g_answer, sizeof g_answer, "%s", text);
}

STANDIN_EXPORT int StandIn_InitCalls()
{
    return g_initCalls;
}

STANDIN_EXPORT const char *StandIn_LastInit()
{
    return g_lastInit;
}

STANDIN_EXPORT int STANDIN_CALL Init(const char *address, const char *area)
{
    ++g_initCalls;
    // Both arguments are kept as one text, address|area.
    std::snprintf(g_lastInit, sizeof g_lastInit, "%s|%s", address, area);
    return g_initResult;
}

#if !defined(STANDIN_WITHOUT_READSFZ)
STANDIN_EXPORT int STANDIN_CALL ReadSFZ(char *buf1, int len1, char *, int)
{
    return answer(buf1, len1);
}
#endif

STANDIN_EXPORT int STANDIN_CALL ReadCardBas(char *buf1, int len1, char *, int)
{
    return answer(buf1, len1);
}

STANDIN_EXPORT int STANDIN_CALL ChangeYBPZPass(const char *code, const char *certno, const char *name,
                                               const char *area, char *buf, int len)
{
    // Echoes the arguments instead of the set answer, so a test sees which value arrived in which
    // place.
    std::snprintf(buf, static_cast<size_t>(len), "CHANGE:%s:%s:%s:%s", code, certno, name, area);
    return g_readResult;
}

STANDIN_EXPORT int STANDIN_CALL VerifyYBPZPass(const char *code, const char *certno, const char *area, char *buf,
                                               int len)
{
    std::snprintf(buf, static_cast<size_t>(len), "VERIFY:%s:%s:%s", code, certno, area);
    return g_readResult;
}
