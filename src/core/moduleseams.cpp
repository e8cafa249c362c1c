// The entry point of each module, by the module's file and the symbol it exports.
#include "browserseam.h"
#include "mailseam.h"
#include "mediaseam.h"
#include "messengerseam.h"
#include "printseam.h"
#include "webmodule.h"

namespace qm {

namespace {
// The browser and mail view share one module file, as do the mail panel and password mover, and
// the library and alert sound; each entry resolves its own symbol from it.
const char kBrowserModule[] = "libquillmate-browser.so";
const char kMailModule[] = "libquillmate-mail.so";
const char kMediaModule[] = "libquillmate-media.so";
} // namespace

// Only these two entries take a mayLoad check: get() asks webEngineMayRun first, and on false
// returns null with its reason without loading.
ModuleEntry<BrowserFactory> browserEntry(kBrowserModule, "quillmate_create_browser", &webEngineMayRun);
ModuleEntry<MailViewFactory> mailViewEntry(kBrowserModule, "quillmate_create_mail_view", &webEngineMayRun);
ModuleEntry<MailPanelFactory> mailPanelEntry(kMailModule, "quillmate_create_mail_panel");
ModuleEntry<AccountPasswordMover> accountPasswordMoverEntry(kMailModule, "quillmate_move_account_passwords");
ModuleEntry<MediaLibraryFactory> mediaLibraryEntry(kMediaModule, "quillmate_create_library");
ModuleEntry<AlertSoundFactory> alertSoundEntry(kMediaModule, "quillmate_create_alert_sound");
ModuleEntry<MessengerFactory> messengerEntry("libquillmate-lan.so", "quillmate_create_lan_panel");
ModuleEntry<ReportPreviewFunction> reportPreviewEntry("libquillmate-print.so", "quillmate_preview_report");

} // namespace qm
