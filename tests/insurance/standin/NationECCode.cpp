// A stand-in for the national e-voucher library: NationEcTrans answers what the test set with
// StandIn_SetEc and keeps the request it was given.
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#define STANDIN_CALL __stdcall
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#define STANDIN_CALL
#endif

namespace {
char g_code[64] = "0000";
char g_output[65536] = "";
char g_lastRequest[65536] = "";
char g_lastUrl[4096] = "";
} // namespace

STANDIN_EXPORT void StandIn_SetEc(const char *code, const char *output)
{
    std::snprintf(g_code, sizeof g_code, "%s", code);
    std::snprintf(g_output, sizeof g_output, "%s", output);
}

STANDIN_EXPORT const char *StandIn_LastRequest()
{
    return g_lastRequest;
}

STANDIN_EXPORT const char *StandIn_LastUrl()
{
    return g_lastUrl;
}

STANDIN_EXPORT const char *STANDIN_CALL NationEcTrans(const char *url, const char *request, char *output)
{
    std::snprintf(g_lastUrl, sizeof g_lastUrl, "%s", url);
    std::snprintf(g_lastRequest, sizeof g_lastRequest, "%s", request);
    std::strcpy(output, g_output);
    return g_code;
}
