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

    // The URI without the password, to show and to tell one server from another.
    QString shown() const;

    // Reads a URI; nothing, and the Italian reason in `error`, when it is not one.
    static std::optional<ServerAddress> parse(const QString& uri, QString* error);
};

} // namespace selvana::registry
