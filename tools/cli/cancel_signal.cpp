#include "cancel_signal.h"

#include <csignal>

#include <signal.h>

#include "temporary_place.h"

namespace cli {

namespace {

volatile std::sig_atomic_t g_cancelRequested = 0;
volatile std::sig_atomic_t g_signalNumber = 0;  // the first that asked for the cancel

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnEndingSignal(int signalNumber)
{
    if (g_cancelRequested != 0) {
        // The second: no more waiting for the library; the stage files go now.
        core::RemoveNotedStageFilesNow();
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    g_signalNumber = signalNumber;
    g_cancelRequested = 1;
}

}  // namespace

void InstallCancelHandler()
{
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kEndingSignals)
        sigaddset(&action.sa_mask, signalNumber);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kEndingSignals) {
        // A hang-up ignored by whoever started the tool (nohup) stays ignored.
        struct sigaction before = {};
        if (signalNumber == SIGHUP && sigaction(signalNumber, nullptr, &before) == 0 &&
            before.sa_handler == SIG_IGN)
            continue;
        sigaction(signalNumber, &action, nullptr);
    }
}

bool CancelRequested()
{
    return g_cancelRequested != 0;
}

void EndAsSignalled()
{
    const int signalNumber = g_signalNumber;
    if (signalNumber != SIGTERM && signalNumber != SIGHUP)
        return;
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

}  // namespace cli
