#pragma once
// A download on a thread of its own while the calling thread keeps a page
// answering: a screen reader's questions, repaints and Cancel are handled
// as they come, not only between two looks at the transfer.
#include "steps/wizard_page.h"
#include "transfer/download.h"
#include "transfer/download_result.h"

namespace quilvern {

// DownloadToFile, with request.Progress called on the calling thread (the
// page's), with the latest amounts, each time the page has waited for its
// messages; its true cancels the transfer at the transfer's next report.
DownloadResult DownloadBesidePage(const DownloadRequest& request, WizardPage& page);

}  // namespace quilvern
