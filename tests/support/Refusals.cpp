#include "support/Refusals.h"

#include <algorithm>

#include "platform/Folders.h"
#include "platform/logins/LogInRefusals.h"
#include "platform/logins/LogInStore.h"

int RefusalsOf(const QByteArray& account) {
    // A question to the count first: it takes over what processes that died left under way.
    LogInRefusals::HoldOf({account, QStringLiteral("rtsp://refusals.invalid:554")});
    LogInRefusals::Flush();
    const auto loaded = LogInRefusals::Store::Load(Folders::Config() + "/log-in-refusals.json", {}, 0, 0);
    const auto it = loaded.book.find(account);
    return it != loaded.book.end() ? std::min(LogInRefusals::kMax, LogInRefusals::Book::TotalOf(it->second)) : 0;
}
