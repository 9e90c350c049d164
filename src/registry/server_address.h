#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace selvana::registry {

// Where the company's shared register is: a PostgreSQL server named by a URI,
//   postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE[?sslmode=require&...]
// (the form libpq and psql accept). HOST may also come as ?host=/path/of/socket/folder.
struct ServerAddress {
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QMap<QString, QString> options; // other libpq keywords of the query, passed on

    // The URI without the password, to tell one server from another.
    QString shown() const;
    // The URI as messages show it: shown() with "***" in place of each password.
    QString displayed() const;

    // Reads a URI; nothing, and the Italian reason in `error`, when it is not one. The reason
    // quotes the URI with its password masked.
    static std::optional<ServerAddress> parse(const QString& uri, QString* error);
};

// Any text that may hold an address (a URI, even one that cannot be read, or libpq's
// "key=value" form) with every password replaced by "***": the one after "USER:" before the
// host, and the value of each key naming a password (password, sslpassword; percent-encoded or
// quoted as it may be). Whatever cannot be told apart from a password is masked too.
QString withoutPassword(const QString& text);

} // namespace selvana::registry
