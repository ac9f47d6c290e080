/*
 * Turns text into a DatabaseLocation and back. parse reads anything that starts with a URL scheme
 * and "://" as a PostgreSQL URL and checks it step by step, refusing with a DatabaseError built
 * from built-in text; any other text becomes a file path as it stands. server builds and checks
 * the server form directly, and parse ends in it. text, serverName and description render a
 * location for storing and for messages.
 */
#include "testdb/DatabaseLocation.h"

#include "testdb/DatabaseError.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QRegularExpression>
#include <QUrl>

namespace corvane {

namespace {

const QRegularExpression& urlStart() {
    // RFC 3986 scheme, then "://".
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    return re;
}

[[noreturn]] void refuse(Str id, std::initializer_list<QVariant> args = {}) {
    throw DatabaseError(printfFormat(builtinText(id), args));
}

} // namespace

bool DatabaseLocation::looksLikeUrl(const QString& text) {
    return urlStart().match(text).hasMatch();
}

DatabaseLocation DatabaseLocation::parse(const QString& text) {
    const QRegularExpressionMatch start = urlStart().match(text);
    if (!start.hasMatch()) {
        DatabaseLocation file;
        file.path_ = text;
        return file;
    }
    const QString scheme = start.captured(1).toLower();
    if (scheme != u"postgresql" && scheme != u"postgres")
        refuse(Str::DatabaseUrlScheme, {start.captured(1)});
    const QUrl url(text, QUrl::StrictMode);
    // The password check comes first: no later message may echo a URL
    // that holds one, and none does.
    if (!url.password().isEmpty() || url.userInfo().contains(u':'))
        refuse(Str::DatabaseUrlPassword);
    if (!url.isValid())
        refuse(Str::DatabaseUrlForm);
    if (url.hasQuery() || url.hasFragment())
        refuse(Str::DatabaseUrlForm);
    if (url.port() == 0 || text.contains(QRegularExpression(QStringLiteral("^[^/]*//[^/]*:/"))))
        refuse(Str::DatabaseUrlPort);
    const QString path = url.path(QUrl::FullyDecoded);
    // mid(1) drops the leading slash; a path like "/a/b" leaves "a/b", which the slash check below
    // refuses.
    const QString database = path.mid(1);
    if (url.userName().isEmpty() || url.host().isEmpty() || !path.startsWith(u'/') ||
        database.isEmpty() || database.contains(u'/'))
        refuse(Str::DatabaseUrlForm);
    return server(url.userName(QUrl::FullyDecoded), url.host(), std::max(0, url.port()), database);
}

DatabaseLocation DatabaseLocation::server(const QString& user, const QString& host, int port,
                                          const QString& database) {
    if (port < 0 || port > 65535)
        refuse(Str::DatabaseUrlPort);
    if (user.isEmpty() || host.isEmpty() || database.isEmpty())
        refuse(Str::DatabaseUrlForm);
    DatabaseLocation location;
    location.engine_ = Engine::PostgreSQL;
    location.user_ = user;
    location.host_ = host;
    location.port_ = port;
    location.database_ = database;
    return location;
}

QString DatabaseLocation::serverName() const {
    // An IPv6 host such as ::1 holds colons and is bracketed, giving "[::1]:5432" when no port is
    // set.
    const QString host = host_.contains(u':') ? u'[' + host_ + u']' : host_;
    return host + u':' + QString::number(port_ > 0 ? port_ : defaultPort);
}

QString DatabaseLocation::text() const {
    if (!isServer())
        return path_;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user_);
    url.setHost(host_);
    if (port_ > 0)
        url.setPort(port_);
    url.setPath(u'/' + database_);
    return url.toString(QUrl::FullyEncoded);
}

QString DatabaseLocation::description() const {
    if (!isServer())
        return path_;
    return printfFormat(builtinText(Str::DatabaseServerName), {database_, serverName()});
}

} // namespace corvane
