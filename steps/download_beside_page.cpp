#include "steps/download_beside_page.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

namespace quilvern {

namespace {

// The longest the page waits for messages before the transfer's progress is
// shown and a cancel passed on; the transfer reports every 50 ms.
constexpr std::chrono::milliseconds Slice(20);

// What the transfer's thread hands over to the page's.
struct Handover {
    std::mutex Lock;
    std::condition_variable Changed;
    std::uint64_t Progress = 0;
    std::uint64_t Total = 0;
    bool Finished = false;
};

}  // namespace

DownloadResult DownloadBesidePage(const DownloadRequest& request, WizardPage& page)
{
    const DownloadProgressHandler& report = request.Progress;
    Handover handover;
    // A cancel asked before the start stops the transfer before it connects.
    std::atomic<bool> cancel = false;
    try {
        cancel = report && report(0, 0);
    } catch (...) {
        cancel = true;
    }
    // libcurl asks the progress handler only once it has started to
    // connect: a transfer cancelled already is not started at all.
    if (cancel) {
        DownloadResult cancelled;
        cancelled.Why = DownloadResult::Reason::Cancelled;
        return cancelled;
    }
    DownloadRequest background = request;
    background.Progress = [&handover, &cancel](std::uint64_t progress, std::uint64_t total) {
        {
            const std::lock_guard<std::mutex> held(handover.Lock);
            handover.Progress = progress;
            handover.Total = total;
        }
        return cancel.load();
    };
    DownloadResult result;
    std::exception_ptr failure;
    {
        std::jthread transfer([&] {
            try {
                result = DownloadToFile(background);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard<std::mutex> held(handover.Lock);
            handover.Finished = true;
            handover.Changed.notify_all();
        });
        // Leaving early (a page that throws) stops the transfer before the
        // thread is joined.
        struct StopOnLeave {
            std::atomic<bool>& Cancel;
            ~StopOnLeave() { Cancel = true; }
        } stopOnLeave{cancel};
        for (;;) {
            page.WaitForMessages(Slice);
            std::uint64_t progress = 0;
            std::uint64_t total = 0;
            bool finished = false;
            {
                // A page whose waiting returns at once (its event loop is
                // being left) does not make this loop spin.
                std::unique_lock<std::mutex> held(handover.Lock);
                handover.Changed.wait_for(held, std::chrono::milliseconds(1), [&] { return handover.Finished; });
                progress = handover.Progress;
                total = handover.Total;
                finished = handover.Finished;
            }
            if (report) {
                try {
                    if (report(progress, total)) cancel = true;
                } catch (...) {
                    cancel = true;
                }
            }
            if (finished) break;
        }
    }
    if (failure) std::rethrow_exception(failure);
    return result;
}

}  // namespace quilvern
