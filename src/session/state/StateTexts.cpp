/*
 * Turns a failure into the sentence shown to the user and says whether it signs them out. The
 * functions form a chain: the sign-in one looks for a keychain error first, then passes the
 * captured failure on to be rethrown, and the last one tests its concrete type. What none of them
 * recognises ends as `kFallbackError` without a sign-out.
 */
#include "session/state/StateTexts.h"

#include "platform/LaunchAtLogin.h"
#include "session/service/APIError.h"
#include "session/storage/Keychain.h"
#include "session/update/UpdateError.h"
#include "text/capture/OCRError.h"
#include "text/documents/DocumentFile.h"
#include "text/selection/SelectionError.h"

namespace lorvane::StateTexts {

ErrorDisplay errorDisplay(const std::exception& error)
{
    std::optional<QString> description;
    bool signOut = false;
    if (const auto* service = dynamic_cast<const APIError*>(&error)) {
        description = service->errorDescription();
        signOut = service->status == 401;
    } else if (const auto* transport = dynamic_cast<const TransportError*>(&error)) {
        description = transport->errorDescription();
    } else if (const auto* selection = dynamic_cast<const SelectionError*>(&error)) {
        description = selection->errorDescription();
    } else if (const auto* file = dynamic_cast<const DocumentFileError*>(&error)) {
        description = file->message();
    } else if (const auto* recognition = dynamic_cast<const OCRError*>(&error)) {
        description = QString::fromUtf8(recognition->what());
    } else if (const auto* update = dynamic_cast<const UpdateError*>(&error)) {
        description = update->description();
    } else if (const auto* login = dynamic_cast<const LaunchAtLoginError*>(&error)) {
        description = login->description();
    }
    // An empty description falls back as well, but `signOut` is kept: a 401 without text still
    // signs the user out.
    return {description && !description->isEmpty() ? *description : kFallbackError, signOut};
}

ErrorDisplay signInErrorDisplay(const std::exception_ptr& error)
{
    // An empty pointer, a key error without a description and other failures all leave this block
    // without returning. Swallowing them loses nothing, since `error` still holds the failure for
    // the call below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Keychain::KeyError& key) {
        // The sign-in is never kept in a plain file instead, so the user must learn what to fix in the store.
        if (const QString description = key.description(); !description.isEmpty())
            return {description, false};
    } catch (...) {
    }
    return errorDisplay(error);
}

ErrorDisplay errorDisplay(const std::exception_ptr& error)
{
    if (!error)
        return {kFallbackError, false};
    try {
        // Rethrowing gives access to the captured object, whose dynamic type the other overload
        // needs for its casts.
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return errorDisplay(known);
    } catch (...) {
    }
    return {kFallbackError, false};
}

} // namespace lorvane::StateTexts
