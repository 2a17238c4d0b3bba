#include "platform/linux/LibsecretStore.h"

#include <QAbstractEventDispatcher>
#include <QLoggingCategory>

#include <libsecret/secret.h>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcSecretStore, "app.lorvane.desktop.secretstore")

namespace lorvane {

namespace {

struct GErrorFree
{
    void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableUnref
{
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref
{
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct VariantUnref
{
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct ItemListFree
{
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};

using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;
using BusPtr = std::unique_ptr<GDBusConnection, GObjectUnref>;

// Collects a GError written through an out-parameter and frees it whatever happens next.
class ErrorSlot
{
public:
    GError** out() { return &m_raw; }
    ErrorPtr take() { return ErrorPtr(std::exchange(m_raw, nullptr)); }
    ~ErrorSlot()
    {
        if (m_raw)
            g_error_free(m_raw);
    }

private:
    GError* m_raw = nullptr;
};

// Items are matched by their attributes alone: the schema name is not part of the match, so an item
// created by another tool with the same service and account (secret-tool, a keyring manager) is ours too.
SecretSchema itemSchema()
{
    SecretSchema schema{};
    schema.name = "org.freedesktop.Secret.Generic";
    schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

const SecretSchema kItemSchema = itemSchema();

constexpr char kContentType[] = "application/octet-stream";

constexpr char kServiceName[] = "org.freedesktop.secrets";
constexpr char kServicePath[] = "/org/freedesktop/secrets";
constexpr char kServiceInterface[] = "org.freedesktop.Secret.Service";
// The bus daemon and a running keyring answer these at once; a bus that does not is as good as none.
constexpr int kFactsTimeoutMs = 10000;

// One call on the bus that starts nothing: none when it fails or its reply is not of `replyType`.
VariantPtr busCall(GDBusConnection* bus, const char* name, const char* path, const char* interface, const char* method,
                   GVariant* parameters, const char* replyType)
{
    ErrorSlot error;
    return VariantPtr(g_dbus_connection_call_sync(bus, name, path, interface, method, parameters,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  kFactsTimeoutMs, nullptr, error.out()));
}

LibsecretStore::Facts factsOnBus()
{
    LibsecretStore::Facts facts;
    ErrorSlot error;
    const BusPtr bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus)
        return facts;
    const VariantPtr owned = busCall(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "NameHasOwner", g_variant_new("(s)", kServiceName), "(b)");
    gboolean running = FALSE;
    if (owned)
        g_variant_get(owned.get(), "(b)", &running);
    facts.serviceRunning = running;
    if (!running)
        return facts;
    // gnome-keyring's alias names the "login" collection even before that exists: the collection must be
    // among those the service lists.
    const VariantPtr alias = busCall(bus.get(), kServiceName, kServicePath, kServiceInterface, "ReadAlias",
                                     g_variant_new("(s)", "default"), "(o)");
    const VariantPtr listed = busCall(bus.get(), kServiceName, kServicePath, "org.freedesktop.DBus.Properties", "Get",
                                      g_variant_new("(ss)", kServiceInterface, "Collections"), "(v)");
    if (!alias || !listed)
        return facts;
    const gchar* path = nullptr;
    g_variant_get(alias.get(), "(&o)", &path);
    GVariant* boxed = nullptr;
    g_variant_get(listed.get(), "(v)", &boxed);
    const VariantPtr collections(boxed);
    if (!g_variant_is_of_type(collections.get(), G_VARIANT_TYPE_OBJECT_PATH_ARRAY))
        return facts;
    GVariantIter iter;
    g_variant_iter_init(&iter, collections.get());
    const gchar* collection = nullptr;
    while (g_variant_iter_next(&iter, "&o", &collection)) {
        if (g_strcmp0(collection, path) == 0)
            facts.defaultCollection = true;
    }
    return facts;
}

// The failure goes to the log for whoever asks for it; the person is told through the window.
SecretStore::Status loggedStatusOf(const GError* error, const char* call)
{
    const LibsecretStore::Facts facts = factsOnBus();
    qCInfo(lcSecretStore) << call << "failed:" << error->message << "(secret service running:" << facts.serviceRunning
                          << "default collection:" << facts.defaultCollection << ")";
    return LibsecretStore::statusOf(error, facts);
}

AttributesPtr attributesOf(const QString& service, const QString& account)
{
    AttributesPtr attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(attributes.get(), g_strdup("service"), g_strdup(service.toUtf8().constData()));
    g_hash_table_insert(attributes.get(), g_strdup("account"), g_strdup(account.toUtf8().constData()));
    return attributes;
}

ValuePtr secretOf(const QByteArray& bytes)
{
    return ValuePtr(secret_value_new(bytes.constData(), bytes.size(), kContentType));
}

// libsecret keeps one shared service proxy per process; the reference returned here is ours to drop.
SecretStore::Status connectToService(ServicePtr* service)
{
    ErrorSlot error;
    service->reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
    if (auto failure = error.take())
        return loggedStatusOf(failure.get(), "Connecting to the secret service");
    return *service ? SecretStore::Status::Success : SecretStore::Status::Unavailable;
}

// What a search that asked the store to unlock found. Locked items are reported as such rather than as
// missing: a caller that took "locked" for "absent" would replace a secret it cannot see.
SecretStore::Status searchStatus(ErrorPtr failure, const ItemListPtr& items)
{
    if (failure)
        return loggedStatusOf(failure.get(), "Searching the secret store");
    if (!items)
        return SecretStore::Status::NotFound;
    if (secret_item_get_locked(static_cast<SecretItem*>(items->data)))
        return SecretStore::Status::Locked;
    return SecretStore::Status::Success;
}

// Finds the item, asking the store to unlock it when needed.
SecretStore::Status findItem(SecretService* service, const QString& serviceName, const QString& account,
                             SecretSearchFlags extraFlags, ItemListPtr* items)
{
    const AttributesPtr attributes = attributesOf(serviceName, account);
    ErrorSlot error;
    items->reset(secret_service_search_sync(service, &kItemSchema, attributes.get(),
                                            SecretSearchFlags(SECRET_SEARCH_UNLOCK | extraFlags), nullptr,
                                            error.out()));
    return searchStatus(error.take(), *items);
}

// The secret of the first item found, loaded with the search.
SecretStore::Status loadedSecret(const ItemListPtr& items, QByteArray* value)
{
    const ValuePtr secret(secret_item_get_secret(static_cast<SecretItem*>(items->data)));
    if (!secret) {
        // An unlocked item whose secret did not load: the store refused to hand it over.
        qCWarning(lcSecretStore) << "The secret store returned an item without its secret";
        return SecretStore::Status::Failed;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret.get(), &length);
    *value = QByteArray(bytes, qsizetype(length));
    return SecretStore::Status::Success;
}

// The answers of the asynchronous calls come back through the GLib main context of the thread that asked. Qt's
// event loop turns it only when its dispatcher is GLib's: without it (QT_NO_GLIB set) they would never come.
bool eventLoopTurnsGlib()
{
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

// One read under way without waiting: connecting to the service (its session opened), then a search that
// unlocks and loads the secret. Each step's callback holds a reference; a withdrawn read drops `done` and
// cancels what is still under way, which also dismisses an unlock prompt it brought up.
struct PendingRead
{
    AttributesPtr attributes;
    std::unique_ptr<GCancellable, GObjectUnref> cancellable{g_cancellable_new()};
    ServicePtr service;
    SecretStore::ReadDone done;

    void finish(SecretStore::Status status, const QByteArray& value = {})
    {
        if (const SecretStore::ReadDone call = std::exchange(done, nullptr))
            call(status, value);
    }
};
using PendingReadRef = std::shared_ptr<PendingRead>;

gpointer stepData(const PendingReadRef& read)
{
    return new PendingReadRef(read);
}

PendingReadRef takeStep(gpointer data)
{
    const std::unique_ptr<PendingReadRef> step(static_cast<PendingReadRef*>(data));
    return std::move(*step);
}

void searched(GObject*, GAsyncResult* result, gpointer data)
{
    const PendingReadRef read = takeStep(data);
    ErrorSlot error;
    const ItemListPtr items(secret_service_search_finish(read->service.get(), result, error.out()));
    if (!read->done)
        return;
    if (const SecretStore::Status status = searchStatus(error.take(), items); status != SecretStore::Status::Success)
        return read->finish(status);
    QByteArray value;
    const SecretStore::Status status = loadedSecret(items, &value);
    read->finish(status, value);
}

void connected(GObject*, GAsyncResult* result, gpointer data)
{
    const PendingReadRef read = takeStep(data);
    ErrorSlot error;
    read->service.reset(secret_service_get_finish(result, error.out()));
    if (!read->done)
        return;
    if (auto failure = error.take())
        return read->finish(loggedStatusOf(failure.get(), "Connecting to the secret service"));
    if (!read->service)
        return read->finish(SecretStore::Status::Unavailable);
    secret_service_search(read->service.get(), &kItemSchema, read->attributes.get(),
                          SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), read->cancellable.get(),
                          searched, stepData(read));
}

} // namespace

SecretStore::Status LibsecretStore::statusOf(const GError* error, Facts facts)
{
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return Status::Locked;
    // The user dismissed the keyring's prompt, or the service turned the caller away: the store is there
    // and said no, which the user can change, unlike a missing service.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_AUTH_FAILED))
        return Status::Locked;
    // No session bus (GLib's attempt to start one fails to spawn its helper), no secret service on it, or the
    // service went away: the store cannot be reached, whatever the error said.
    if (!facts.serviceRunning)
        return Status::Unavailable;
    // A keyring that runs but has no collection to write to: the prompt that would have created it was
    // dismissed, and the next attempt asks again. gnome-keyring then reports the collection its default
    // alias names as an unknown object, or as an object without the method called.
    if (!facts.defaultCollection)
        return Status::Locked;
    return Status::Failed;
}

SecretStore::Status LibsecretStore::read(const QString& service, const QString& account, QByteArray* value)
{
    ServicePtr connection;
    if (const Status status = connectToService(&connection); status != Status::Success)
        return status;
    ItemListPtr items;
    if (const Status status = findItem(connection.get(), service, account, SECRET_SEARCH_LOAD_SECRETS, &items);
        status != Status::Success)
        return status;
    return loadedSecret(items, value);
}

SecretStore::Withdraw LibsecretStore::readLater(const QString& service, const QString& account, ReadDone done)
{
    if (!eventLoopTurnsGlib())
        return SecretStore::readLater(service, account, std::move(done));
    const auto read = std::make_shared<PendingRead>();
    read->attributes = attributesOf(service, account);
    read->done = std::move(done);
    // The service's shared connection is made, or handed over, through the same main context.
    secret_service_get(SECRET_SERVICE_OPEN_SESSION, read->cancellable.get(), connected, stepData(read));
    return [weak = std::weak_ptr<PendingRead>(read)] {
        if (const PendingReadRef withdrawn = weak.lock()) {
            withdrawn->done = nullptr;
            g_cancellable_cancel(withdrawn->cancellable.get());
        }
    };
}

SecretStore::Status LibsecretStore::update(const QString& service, const QString& account, const QByteArray& value)
{
    ServicePtr connection;
    if (const Status status = connectToService(&connection); status != Status::Success)
        return status;
    ItemListPtr items;
    if (const Status status = findItem(connection.get(), service, account, SECRET_SEARCH_NONE, &items);
        status != Status::Success)
        return status;
    const ValuePtr secret = secretOf(value);
    ErrorSlot error;
    if (!secret_item_set_secret_sync(static_cast<SecretItem*>(items->data), secret.get(), nullptr, error.out())) {
        const ErrorPtr failure = error.take();
        return failure ? loggedStatusOf(failure.get(), "Updating a secret") : Status::Failed;
    }
    return Status::Success;
}

SecretStore::Status LibsecretStore::add(const QString& service, const QString& account, const QByteArray& value)
{
    ServicePtr connection;
    if (const Status status = connectToService(&connection); status != Status::Success)
        return status;
    const AttributesPtr attributes = attributesOf(service, account);
    const QByteArray label = (service + QStringLiteral(" (") + account + QLatin1Char(')')).toUtf8();
    const ValuePtr secret = secretOf(value);
    ErrorSlot error;
    if (!secret_service_store_sync(connection.get(), &kItemSchema, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                   label.constData(), secret.get(), nullptr, error.out())) {
        if (const ErrorPtr failure = error.take())
            return loggedStatusOf(failure.get(), "Adding a secret");
        // A failure without an error is a prompt the user dismissed: creating or unlocking the keyring.
        qCInfo(lcSecretStore) << "Adding a secret failed: the keyring's prompt was dismissed";
        return Status::Locked;
    }
    return Status::Success;
}

SecretStore::Status LibsecretStore::remove(const QString& service, const QString& account)
{
    ServicePtr connection;
    if (const Status status = connectToService(&connection); status != Status::Success)
        return status;
    const AttributesPtr attributes = attributesOf(service, account);
    ErrorSlot error;
    const bool removed =
        secret_service_clear_sync(connection.get(), &kItemSchema, attributes.get(), nullptr, error.out());
    if (auto failure = error.take())
        return loggedStatusOf(failure.get(), "Deleting a secret");
    return removed ? Status::Success : Status::NotFound;
}

} // namespace lorvane
