#include "link_report.h"

#include "port_diagnosis.h"
#include "result_codes.h"
#include "tessalink.h"

namespace core {

namespace {

// A failure after this long without a byte from the handheld is told as
// "no answer": the handheld is most likely not listening in this mode.
constexpr double kLongSilenceSeconds = 20;

FailureContext ContextOf(const std::string &command, const LinkSettings &link, int32_t result,
                         const std::string &name, const CallWatch &watch)
{
    FailureContext context;
    context.command = command;
    context.name = name;
    context.device = PortDevicePath(link.EffectivePort());
    context.mode = link.mode;
    context.silent = watch.longestSilence >= kLongSilenceSeconds;
    if (result == KIVO_CANCELLED && watch.timedOut)
        context.timeout = link.timeoutSeconds;
    return context;
}

}  // namespace

LinkFailureWords DescribeLinkFailure(const std::string &command, const LinkSettings &link, int32_t result,
                                     const std::string &name, const CallWatch &watch)
{
    const FailureContext context = ContextOf(command, link, result, name, watch);
    LinkFailureWords words{WhatHappened(result, context), NextStep(result, context)};
    if (result == KIVO_ERR_NO_CONNECTION) {
        const std::string problem = DeviceProblem(context.device);
        if (!problem.empty())
            words.what = "no connection: " + problem + " (result " + std::to_string(result) + ")";
    }
    return words;
}

int LinkExitStatus(const std::string &command, const LinkSettings &link, int32_t result, const std::string &name,
                   const CallWatch &watch)
{
    return ExitStatusFor(result, ContextOf(command, link, result, name, watch));
}

}  // namespace core
