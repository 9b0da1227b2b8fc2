/*
 * Turns SIGINT and SIGTERM into a flag that PollEvents reads, so the run ends between frames and
 * not inside a handler.
 */
#include "engine/app/HeadlessBackend.h"

#include <csignal>

#include "engine/core/Log.h"

namespace engine {
namespace {
volatile std::sig_atomic_t g_stop = 0;
extern "C" void OnStopSignal(int) {
    g_stop = 1;
}
}  // namespace

HeadlessBackend::HeadlessBackend() {
    g_stop = 0;
    previousInt_ = std::signal(SIGINT, OnStopSignal);
    previousTerm_ = std::signal(SIGTERM, OnStopSignal);
}

HeadlessBackend::~HeadlessBackend() {
    // SIG_ERR marks a handler that could not be installed and is no handler itself, so the default
    // takes its place.
    std::signal(SIGINT, previousInt_ == SIG_ERR ? SIG_DFL : previousInt_);
    std::signal(SIGTERM, previousTerm_ == SIG_ERR ? SIG_DFL : previousTerm_);
}

bool HeadlessBackend::PollEvents() {
    if (!g_stop) return true;
    Log::Message("headless: stopped by a signal; finishing the run");
    g_stop = 0;  // report once; the run ends here
    return false;
}

}  // namespace engine
