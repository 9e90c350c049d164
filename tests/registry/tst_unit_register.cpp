#include "common/sample_images.h"
#include "common/test_main.h"
#include "core/files/config_file.h"
#include "register_rig.h"
#include "registry/installer.h"
#include "registry/programming_register.h"
#include "registry/register_schema.h"
#include "registry/register_sync.h"
#include "registry/unit_register.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSqlQuery>
#include <QThread>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace selvana;
using namespace selvana::registry;
using selvana::testing::emptyRegister;
using selvana::testing::PgServer;

namespace {

const QDateTime kMorning(QDate(2026, 12, 8), QTime(8, 0), Qt::UTC);

// A write of a peripheral; `minutes` after eight in the morning.
UnitRecord unit(const QString& serial, int minutes, int code, Outcome outcome = Outcome::Written,
                int network = 12, int protocol = 1, const QString& site = QStringLiteral("Villa")) {
    UnitRecord r;
    r.serialNumber = serial;
    r.time = kMorning.addSecs(60LL * minutes);
    r.installer = QStringLiteral("Mario Rossi");
    r.site = site;
    r.description = QStringLiteral("Zona ") + serial;
    r.protocol = protocol;
    r.network = network;
    r.peripheralCode = code;
    r.frequencyMHz = 156.0;
    r.outcome = outcome;
    r.configuration = QByteArray(62, '\x5A');
    return r;
}

// Rows written as "SERIAL@MINUTES:CODE[/OUTCOME][/nNETWORK][/pPROTOCOL][/sSITE]", outcome one
// of w (written), r (refused), n (no answer), p (port lost).
UnitRecord parsed(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    const QString serial = parts[0].section(QLatin1Char('@'), 0, 0);
    const int minutes =
        parts[0].section(QLatin1Char('@'), 1).section(QLatin1Char(':'), 0, 0).toInt();
    const int code = parts[0].section(QLatin1Char(':'), 1).toInt();
    UnitRecord r = unit(serial, minutes, code);
    for (const QString& p : parts.mid(1)) {
        if (p == QLatin1String("r"))
            r.outcome = Outcome::Refused;
        else if (p == QLatin1String("n"))
            r.outcome = Outcome::NoAnswer;
        else if (p == QLatin1String("p"))
            r.outcome = Outcome::PortLost;
        else if (p.startsWith(QLatin1Char('n')))
            r.network = p.mid(1).toInt();
        else if (p.startsWith(QLatin1Char('p')))
            r.protocol = p.mid(1).toInt();
        else if (p.startsWith(QLatin1Char('s')))
            r.site = p.mid(1);
    }
    return r;
}

// The program run that asks in the tables, and another one.
const QString kMe = QStringLiteral("io");
const QString kOther = QStringLiteral("altro");

// Records as parsed() reads them, and reservations of code CODE of protocol 1, network 12:
// "+SERIAL:CODE[/me][/x]" made by another program run (this one with /me; /x: expired).
void fill(UnitRegister& reg, const QStringList& rows) {
    for (const QString& row : rows) {
        if (row.startsWith(QLatin1Char('+'))) {
            const QString serial = row.mid(1).section(QLatin1Char(':'), 0, 0);
            const int code =
                row.section(QLatin1Char(':'), 1).section(QLatin1Char('/'), 0, 0).toInt();
            QVERIFY2(testing::leaveReservation(reg, serial, code,
                                               row.contains(QStringLiteral("/x")),
                                               row.contains(QStringLiteral("/me")) ? kMe : kOther),
                     qPrintable(row));
            continue;
        }
        UnitRecord r = parsed(row);
        const auto e = reg.record(r);
        QVERIFY2(!e, qPrintable(row + (e ? e->message + e->detail : QString())));
    }
}

// Live reservations as "SERIAL:CODE OWNER".
QStringList reservationsOf(UnitRegister& reg) {
    QList<Reservation> live;
    if (reg.reservations(live))
        return {QStringLiteral("error")};
    QStringList out;
    for (const Reservation& r : live)
        out << QStringLiteral("%1:%2 %3").arg(r.serialNumber).arg(r.peripheralCode).arg(r.owner);
    return out;
}

QStringList serialsOf(const QList<UnitRecord>& records) {
    QStringList serials;
    for (const UnitRecord& r : records)
        serials << r.serialNumber;
    return serials;
}

void addBackends() {
    QTest::addColumn<QString>("backend");
}

// Each row of a table twice: on a file and on the server.
template <typename F> void bothBackends(const char* name, F&& columns) {
    for (const char* backend : {"sqlite", "postgresql"}) {
        auto& row = QTest::newRow(qPrintable(
                        QStringLiteral("%1 %2").arg(QLatin1String(backend), QLatin1String(name))))
                    << QString::fromLatin1(backend);
        columns(row);
    }
}

#define OPEN_REGISTER(reg)                                                                         \
    QFETCH(QString, backend);                                                                      \
    if (backend == QLatin1String("postgresql"))                                                    \
        SELVANA_REQUIRE_POSTGRES();                                                                \
    QTemporaryDir dir;                                                                             \
    auto reg = emptyRegister(backend, dir, QStringLiteral("tst_unit_register"));                   \
    QVERIFY(reg)

int schemaVersion(UnitRegister& reg) {
    int v = -1;
    if (schema::version(reg.database(), v))
        return -1;
    return v;
}

// A port of 127.0.0.1 that takes connections and never says a word: the system accepts them
// for the listening socket, which nobody reads.
class SilentPort {
public:
#ifdef Q_OS_WIN
    using Socket = SOCKET;
    using Size = int;
    // Qt's build for Windows has no network module here: Winsock itself.
    SilentPort() : started_(::WSAStartup(MAKEWORD(2, 2), &winsock_) == 0) {
        listen();
    }
    ~SilentPort() {
        ::closesocket(socket_);
        if (started_)
            ::WSACleanup();
    }
#else
    using Socket = int;
    using Size = socklen_t;
    SilentPort() {
        listen();
    }
    ~SilentPort() {
        ::close(socket_);
    }
#endif
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const {
        return port_;
    }

private:
    void listen() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Size size = sizeof a;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
            ::listen(socket_, 8) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port_ = ntohs(a.sin_port);
    }

#ifdef Q_OS_WIN
    WSADATA winsock_{};
    bool started_;
#endif
    Socket socket_;
    int port_ = 0;
};

} // namespace

Q_DECLARE_METATYPE(selvana::registry::ServerFault)

class TestUnitRegister : public QObject {
    Q_OBJECT

private slots:
    void recordKeepsEveryField_data() {
        addBackends();
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<int>("verification"); // recorded after the write
        QTest::addColumn<QStringList>("differences");
        const auto rows = [](const char* name, Outcome o, const QString& site,
                             const QString& backup, const QStringList& changes, Verification v,
                             const QStringList& differences) {
            bothBackends(name, [&](QTestData& row) {
                row << int(o) << site << backup << changes << int(v) << differences;
            });
        };
        rows("written", Outcome::Written, QStringLiteral("Città Alta; \"Torre\" 3°"),
             QStringLiteral("/b/1234ABCD_20261208-080000.con"),
             {"Codice Periferica: 300 → 301", "Rete: 00012 Centrale Nord → 00345"},
             Verification::Verified, {});
        rows("refused", Outcome::Refused, QStringLiteral("Cantiere_100%"), QString(), {},
             Verification::NotAsked, {});
        rows("no answer", Outcome::NoAnswer, QStringLiteral("Vìa Sù, è"), QString(),
             {"Tempo Sirena (s): 180 → 45"}, Verification::NotVerified, {});
        // A line break inside a line would make two lines of it.
        rows("port lost", Outcome::PortLost, QString(), QString(),
             {"Rete: 00012 Villa\n\"Rosa\"\t → 00013", "", "Byte 40 (non mostrato): 0x00 → 0x01"},
             Verification::Differs, {"Tempo Sirena (s): 45 → 0", "Byte 64 (checksum): 12 → 13"});
    }
    void recordKeepsEveryField() {
        OPEN_REGISTER(reg);
        QFETCH(int, outcome);
        QFETCH(QString, site);
        QFETCH(QString, backup);
        QFETCH(QStringList, changes);
        QFETCH(int, verification);
        QFETCH(QStringList, differences);
        UnitRecord r = recordOfConfiguration(QStringLiteral("1234abcd"),
                                             conf::fileContent(1, 0, testing::sampleProteusX()),
                                             Outcome(outcome), backup);
        r.site = site;
        r.description = QStringLiteral("Ingresso \\ retro");
        r.installer = QStringLiteral("Anna");
        r.time = QDateTime(QDate(2026, 12, 8), QTime(14, 30, 5, 123), Qt::UTC);
        r.changes = changes;
        QVERIFY(!reg->record(r));
        QCOMPARE(r.serialNumber, QStringLiteral("1234ABCD"));
        QCOMPARE(QUuid::fromString(r.id).isNull(), false);
        QCOMPARE(r.changes.size(), changes.size() - changes.count(QString()));
        QVERIFY(!r.changes.join(QString()).contains(QLatin1Char('\n')));
        // Reading the unit back comes later.
        QVERIFY(!reg->recordVerification(r.id, Verification(verification), differences));
        r.verification = Verification(verification);
        r.verificationDifferences = differences;
        QVERIFY(reg->recordVerification(QStringLiteral("nessuna"), Verification::Verified, {}));

        QList<UnitRecord> found;
        QVERIFY(!reg->records({}, found));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0], r);
        QCOMPARE(found[0].configuration.size(), conf::kFileSize);
    }

    void recordMakesUniqueIdsAndTimes() {
        QTemporaryDir dir;
        auto reg = emptyRegister(QStringLiteral("sqlite"), dir, QStringLiteral("ids"));
        QVERIFY(reg);
        QSet<QString> ids;
        const QDateTime before = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 20; ++i) {
            UnitRecord r = unit(QStringLiteral("0000000A"), i, i);
            r.time = {};
            QVERIFY(!reg->record(r));
            QVERIFY(r.time >= before.addMSecs(-1) && r.time <= QDateTime::currentDateTimeUtc());
            ids.insert(r.id);
        }
        QCOMPARE(ids.size(), 20);
        int queued = 0;
        QVERIFY(!reg->pendingCount(queued));
        QCOMPARE(queued, 20); // every record of the file waits for the server
    }

    void configurationFields_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("network");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("mhz");
        QTest::addColumn<int>("uhf");
        QTest::addColumn<int>("m6");
        QTest::newRow("Proteus-X VHF") << conf::fileContent(1, 0, testing::sampleProteusX()) << 1
                                       << 12 << 300 << 156.0 << 0 << 1;
        QTest::newRow("Sicep UHF before M6") << conf::fileContent(0, 1, testing::sampleSicep()) << 2
                                             << 0 << 1234 << 433.925 << 1 << 0;
        QTest::newRow("too short: nothing decoded")
            << QByteArray("KU") << 0 << 0 << 0 << 0.0 << 0 << 1;
    }
    void configurationFields() {
        QFETCH(QByteArray, content);
        const UnitRecord r = recordOfConfiguration(QStringLiteral("1"), content, Outcome::Written);
        QTEST(r.protocol, "protocol");
        QTEST(r.network, "network");
        QTEST(r.peripheralCode, "code");
        QFETCH(double, mhz);
        QVERIFY2(qAbs(r.frequencyMHz - mhz) < 0.001, qPrintable(QString::number(r.frequencyMHz)));
        QTEST(int(r.bandaUHF), "uhf");
        QTEST(int(r.firmwareM6), "m6");
        QCOMPARE(r.configuration, content.left(62));
    }

    void search_data() {
        addBackends();
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("network"); // -1: any
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<int>("records");
        const auto rows = [](const char* name, const char* site, int network, const char* serial,
                             const QStringList& units, int records) {
            bothBackends(name, [&](QTestData& row) {
                row << QString::fromUtf8(site) << network << QString::fromLatin1(serial) << units
                    << records;
            });
        };
        // The register of every row: see searchRegister().
        // Units in the order of their site, then of their time.
        rows("everything", "", -1, "", {"0000000D", "0000000C", "0000000B", "0000000A"}, 7);
        rows("site, any case", "VILLA", -1, "", {"0000000B", "0000000A"}, 4);
        rows("part of a site's name with an accent", "ttà", -1, "", {"0000000C"}, 2);
        rows("a wildcard taken literally", "%", -1, "", {"0000000D"}, 1);
        rows("network", "", 40, "", {"0000000C"}, 3);
        rows("a moved unit counts where it is now", "", 12, "",
             {"0000000D", "0000000B", "0000000A"}, 4);
        rows("serial in lower case", "", -1, "0000000a", {"0000000A"}, 2);
        rows("site and network", "villa", 40, "", {}, 1);
        rows("nothing", "Nessuno", -1, "", {}, 0);
    }
    void search() {
        OPEN_REGISTER(reg);
        QFETCH(QString, site);
        QFETCH(int, network);
        QFETCH(QString, serial);
        fill(*reg, {"0000000A@0:5/sVilla", "0000000B@1:6/sVilla", "0000000C@2:7/n40/sCittà",
                    "0000000A@3:8/r/sVilla", "0000000C@4:9/sVilla/n40", "0000000D@5:1/s50%"});
        // 0000000C moved from Città to Villa, then back: its newest write is at Città.
        UnitRecord back = parsed(QStringLiteral("0000000C@6:9/n40/sCittà"));
        QVERIFY(!reg->record(back));
        RegisterFilter filter{site, network < 0 ? std::nullopt : std::optional<int>(network),
                              serial};
        QList<UnitRecord> found;
        QVERIFY(!reg->units(filter, found));
        QTEST(serialsOf(found), "units");
        QVERIFY(!reg->records(filter, found));
        QTEST(int(found.size()), "records");
        for (int i = 1; i < found.size(); ++i)
            QVERIFY(found[i - 1].time >= found[i].time); // newest first
    }

    void duplicate_data() {
        addBackends();
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("query"); // SERIAL:CODE[/nNETWORK][/pPROTOCOL]
        QTest::addColumn<QString>("found"); // SERIAL@MINUTES of the write found, or empty
        // What duplicates() finds: "CODE:SERIAL@MINUTES,SERIAL@MINUTES;..."
        QTest::addColumn<QString>("twice");
        const auto rows = [](const char* name, const QStringList& history, const char* query,
                             const char* found, const char* twice = "") {
            bothBackends(name, [&](QTestData& row) {
                row << history << QString::fromLatin1(query) << QString::fromLatin1(found)
                    << QString::fromLatin1(twice);
            });
        };
        rows("empty register", {}, "0000000A:5", "");
        rows("another unit holds the code", {"0000000B@1:5"}, "0000000A:5", "0000000B@1");
        rows("the unit itself", {"0000000A@1:5"}, "0000000A:5", "");
        rows("serial in another case", {"0000000B@1:5"}, "0000000b:5", "");
        rows("refused write", {"0000000B@1:5/r"}, "0000000A:5", "");
        rows("port lost", {"0000000B@1:5/p"}, "0000000A:5", "");
        rows("no answer: may hold it", {"0000000B@1:5/n"}, "0000000A:5", "0000000B@1");
        rows("rewritten with another code", {"0000000B@1:5", "0000000B@2:6"}, "0000000A:5", "");
        rows("rewrite refused: still holds it", {"0000000B@1:5", "0000000B@2:6/r"}, "0000000A:5",
             "0000000B@1");
        rows("rewrite unanswered: may hold either", {"0000000B@1:5", "0000000B@2:6/n"},
             "0000000A:5", "0000000B@1");
        rows("another network", {"0000000B@1:5/n13"}, "0000000A:5", "");
        rows("another protocol", {"0000000B@1:5/p2"}, "0000000A:5", "");
        rows("the newest of two holders", {"0000000B@1:5", "0000000C@2:5"}, "0000000A:5",
             "0000000C@2", "5:0000000B@1,0000000C@2");
        rows("code given back then taken", {"0000000B@1:5", "0000000B@2:6", "0000000C@3:5"},
             "0000000A:5", "0000000C@3");
        rows("each unit's newest holding write",
             {"0000000B@1:5", "0000000C@2:5/n", "0000000B@3:5", "0000000D@4:5/r", "0000000E@5:6",
              "0000000F@6:6/n13"},
             "0000000A:5", "0000000B@3", "5:0000000C@2,0000000B@3");
    }
    void duplicate() {
        OPEN_REGISTER(reg);
        QFETCH(QStringList, history);
        QFETCH(QString, query);
        fill(*reg, history);
        const UnitRecord q = parsed(query.section(QLatin1Char(':'), 0, 0) + QStringLiteral("@0:") +
                                    query.section(QLatin1Char(':'), 1));
        std::optional<UnitRecord> other;
        QVERIFY(!reg->duplicateOf(q.serialNumber, q.protocol, q.network, q.peripheralCode, other));
        QList<DuplicateCode> duplicates;
        QVERIFY(!reg->duplicates(duplicates));
        QStringList twice;
        for (const DuplicateCode& d : duplicates) {
            QStringList units;
            for (const UnitRecord& u : d.units)
                units << u.serialNumber + QLatin1Char('@') +
                             QString::number(kMorning.secsTo(u.time) / 60);
            twice << QString::number(d.peripheralCode) + QLatin1Char(':') +
                         units.join(QLatin1Char(','));
            QVERIFY2(duplicateCodeText(d).startsWith(
                         QStringLiteral("Codice %1 della rete 00012 (%2) su %3 periferiche: %4 "
                                        "(impianto \"Villa\", ")
                             .arg(QString::number(d.peripheralCode), protocolName(1),
                                  QString::number(d.units.size()), d.units[0].serialNumber)),
                     qPrintable(duplicateCodeText(d)));
        }
        QTEST(twice.join(QLatin1Char(';')), "twice");
        QFETCH(QString, found);
        if (found.isEmpty()) {
            QVERIFY2(!other, qPrintable(other ? other->serialNumber : QString()));
            return;
        }
        QVERIFY(other);
        const UnitRecord expected = parsed(found + QStringLiteral(":0"));
        QCOMPARE(other->serialNumber, expected.serialNumber);
        QCOMPARE(other->time, expected.time);
        QCOMPARE(other->site, QStringLiteral("Villa"));
        QCOMPARE(other->installer, QStringLiteral("Mario Rossi"));
    }

    void freeCode_data() {
        addBackends();
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QList<int>>("takenInRun");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("ignored");
        QTest::addColumn<int>("code"); // -1: none free
        const auto rows = [](const char* name, const QStringList& history, QList<int> run,
                             int first, int last, const char* ignored, int code) {
            bothBackends(name, [&](QTestData& row) {
                row << history << run << first << last << QString::fromLatin1(ignored) << code;
            });
        };
        rows("empty register", {}, {}, 101, 120, "", 101);
        rows("taken by the register", {"0000000B@1:101", "0000000C@1:102"}, {}, 101, 120, "", 103);
        rows("taken in this run", {"0000000B@1:101"}, {102, 103}, 101, 120, "", 104);
        rows("a gap is used", {"0000000B@1:102"}, {}, 101, 120, "", 101);
        rows("refused writes leave it free", {"0000000B@1:101/r"}, {}, 101, 120, "", 101);
        rows("given back by a rewrite", {"0000000B@1:101", "0000000B@2:150"}, {}, 101, 120, "",
             101);
        rows("another network does not count", {"0000000B@1:101/n13"}, {}, 101, 120, "", 101);
        rows("the unit's own code is free to it", {"0000000B@1:101"}, {}, 101, 120, "0000000b",
             101);
        rows("all taken", {"0000000B@1:101", "0000000C@1:102"}, {103}, 101, 103, "", -1);
        rows("a one-code range", {}, {}, 7, 7, "", 7);
        rows("reserved for another unit", {"+0000000B:101"}, {}, 101, 120, "", 102);
        rows("reserved by this run for another unit", {"+0000000B:101/me"}, {}, 101, 120, "", 102);
        rows("an expired reservation is free", {"+0000000B:101/x"}, {}, 101, 120, "", 101);
        rows("the unit's own reservation is free to it", {"+0000000B:101"}, {}, 101, 120,
             "0000000B", 101);
    }
    void freeCode() {
        OPEN_REGISTER(reg);
        QFETCH(QStringList, history);
        QFETCH(QList<int>, takenInRun);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, ignored);
        fill(*reg, history);
        std::optional<int> code;
        const QSet<int> inRun(takenInRun.begin(), takenInRun.end());
        QVERIFY(!reg->freeCode(1, 12, first, last, inRun, code, ignored, kMe));
        QTEST(code.value_or(-1), "code");
        // Chosen and reserved in one step, the same code.
        const Reservation wanted{
            1, 12, 0, ignored.isEmpty() ? QStringLiteral("0000000Z") : ignored, kMe, {}, {}, {}};
        std::optional<int> reserved;
        QVERIFY(!reg->reserveFreeCode(wanted, first, last, inRun, reserved));
        QCOMPARE(reserved, code);
        if (code)
            QVERIFY(reservationsOf(*reg).contains(
                QStringLiteral("%1:%2 io").arg(wanted.serialNumber.toUpper()).arg(*code)));
    }

    void reserve_data() {
        addBackends();
        QTest::addColumn<QStringList>("history"); // as fill() reads it
        QTest::addColumn<QString>("holder");      // "unit SERIAL", "reservation SERIAL" or empty
        QTest::addColumn<QStringList>("left");    // reservations after, as reservationsOf()
        const auto rows = [](const char* name, const QStringList& history, const char* holder,
                             const QStringList& left) {
            bothBackends(name, [&](QTestData& row) {
                row << history << QString::fromLatin1(holder) << left;
            });
        };
        // This run reserves code 5 for 0000000A.
        rows("free", {}, "", {"0000000A:5 io"});
        rows("a unit holds it", {"0000000B@1:5"}, "unit 0000000B", {});
        rows("another run's reservation", {"+0000000B:5"}, "reservation 0000000B",
             {"0000000B:5 altro"});
        rows("this run's, for another unit", {"+0000000B:5/me"}, "reservation 0000000B",
             {"0000000B:5 io"});
        rows("this run's, renewed", {"+0000000A:5/me"}, "", {"0000000A:5 io"});
        rows("the unit's, left by a run that ended", {"+0000000A:5"}, "", {"0000000A:5 io"});
        rows("expired: not a holder, and gone", {"+0000000B:5/x", "+0000000C:7/x"}, "",
             {"0000000A:5 io"});
        rows("the unit's earlier code goes", {"+0000000A:6/me"}, "", {"0000000A:5 io"});
    }
    void reserve() {
        OPEN_REGISTER(reg);
        QFETCH(QStringList, history);
        QFETCH(QString, holder);
        fill(*reg, history);
        const Reservation wanted{1, 12, 5, QStringLiteral("0000000a"), kMe, {}, {}, {}};
        std::optional<CodeHolder> seen;
        QVERIFY(!reg->holderOf(wanted, seen)); // asks, reserves nothing
        std::optional<CodeHolder> found;
        const QDateTime before = QDateTime::currentDateTimeUtc();
        QVERIFY(!reg->reserve(wanted, found));
        QCOMPARE(found.has_value(), seen.has_value());
        QString what;
        if (found && found->unit)
            what = QStringLiteral("unit ") + found->unit->serialNumber;
        else if (found && found->reservation)
            what = QStringLiteral("reservation ") + found->reservation->serialNumber;
        QCOMPARE(what, holder);
        QTEST(reservationsOf(*reg), "left");
        QFETCH(QStringList, left);
        QCOMPARE(testing::rowsOf(*reg, "prenotazioni"), int(left.size())); // expired ones go
        // The database's clock, whatever the program's says.
        QSqlQuery q(reg->database());
        QVERIFY(q.exec(QStringLiteral("SELECT data_ora, scadenza FROM prenotazioni")));
        while (q.next()) {
            const auto at = [&q](int i) {
                return QDateTime::fromString(q.value(i).toString(), Qt::ISODateWithMs);
            };
            QVERIFY(qAbs(at(0).secsTo(before)) < 60);
            QCOMPARE(at(0).secsTo(at(1)), kReservationLifetimeMinutes * 60);
        }
    }

    void upgradeFromAnOlderVersion_data() {
        addBackends();
        QTest::addColumn<int>("from");
        bothBackends("from 1", [](QTestData& row) { row << 1; });
        bothBackends("from 3", [](QTestData& row) { row << 3; });
    }
    void upgradeFromAnOlderVersion() {
        QFETCH(QString, backend);
        QFETCH(int, from);
        if (backend == QLatin1String("postgresql"))
            SELVANA_REQUIRE_POSTGRES();
        QTemporaryDir dir;
        const QString name = QStringLiteral("tst_upgrade");
        QString location;
        {
            auto old = emptyRegister(backend, dir, name, from);
            QVERIFY(old);
            QCOMPARE(schemaVersion(*old), from);
            location = old->location();
            // Rows as version 1 wrote them: no band, no firmware generation; from version 2 on,
            // those of the configuration, and no changes nor verification.
            QSqlQuery q(old->database());
            const QByteArray uhf = conf::fileContent(0, 1, testing::sampleSicep());
            const QByteArray vhf = conf::fileContent(1, 0, testing::sampleProteusX());
            for (const auto& [id, serial, content, code] :
                 {std::tuple{"a", "0000000A", uhf, 1234}, std::tuple{"b", "0000000B", vhf, 300}}) {
                const UnitRecord kept = recordOfConfiguration({}, content, Outcome::Written);
                q.prepare(
                    QStringLiteral(
                        "INSERT INTO programmazioni (id, numero_di_serie, data_ora, "
                        "installatore, sito, descrizione, protocollo, rete, codice, "
                        "frequenza, esito, copia_di_sicurezza, configurazione%1) VALUES (?, "
                        "?, ?, 'Vecchio', 'Villa', '', 1, 12, ?, 156.0, 'scritta', '', ?%2)")
                        .arg(
                            from > 1 ? QStringLiteral(", banda_uhf, firmware_m6") : QString(),
                            from > 1
                                ? QStringLiteral(", %1, %2").arg(kept.bandaUHF).arg(kept.firmwareM6)
                                : QString()));
                q.addBindValue(QLatin1String(id));
                q.addBindValue(QLatin1String(serial));
                q.addBindValue(kMorning.toString(Qt::ISODateWithMs));
                q.addBindValue(code);
                q.addBindValue(content);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            QVERIFY(!q.exec(from > 1 ? QStringLiteral("SELECT verifica FROM programmazioni")
                                     : QStringLiteral("SELECT banda_uhf FROM programmazioni")));
        }
        RegisterError error;
        std::unique_ptr<UnitRegister> reg;
        if (backend == QLatin1String("sqlite")) {
            reg = UnitRegister::openFile(location, &error);
        } else {
            QString parseError;
            reg = UnitRegister::openServer(*ServerAddress::parse(location, &parseError), &error);
        }
        QVERIFY2(reg, qPrintable(error.message + error.detail));
        QCOMPARE(schemaVersion(*reg), schema::kCurrentVersion);
        QList<UnitRecord> found;
        QVERIFY(!reg->records({}, found, 0));
        QCOMPARE(found.size(), 2);
        for (const UnitRecord& r : found) {
            const bool sicep = r.serialNumber == QLatin1String("0000000A");
            QCOMPARE(int(r.bandaUHF), sicep ? 1 : 0);
            QCOMPARE(int(r.firmwareM6), sicep ? 0 : 1);
            QCOMPARE(r.changes, QStringList());
            QCOMPARE(r.verification, Verification::NotAsked);
            QCOMPARE(r.verificationDifferences, QStringList());
        }
        std::optional<UnitRecord> other;
        QVERIFY(!reg->duplicateOf(QStringLiteral("0000000C"), 1, 12, 300, other));
        QVERIFY(other);
        QCOMPARE(other->installer, QStringLiteral("Vecchio"));
        // Upgrading again changes nothing.
        QVERIFY(!schema::upgrade(reg->database(), reg->dialect()));
        QCOMPARE(schemaVersion(*reg), schema::kCurrentVersion);
    }

    void newerSchemaIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nuovo.sqlite"));
        {
            RegisterError error;
            auto reg = UnitRegister::openFile(path, &error);
            QVERIFY(reg);
            QVERIFY(QSqlQuery(reg->database())
                        .exec(QStringLiteral("INSERT INTO schema_version VALUES (99, 'futuro')")));
        }
        RegisterError error;
        QVERIFY(!UnitRegister::openFile(path, &error));
        QVERIFY2(error.message.contains(QStringLiteral("versione più recente")),
                 qPrintable(error.message));
        QVERIFY(error.message.contains(QStringLiteral("schema 99")));
    }

    void unusableFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("folder in the way") << "folder"
                                           << "non si apre";
        QTest::newRow("not a database") << "garbage"
                                        << "danneggiato";
        QTest::newRow("folder cannot be made") << "under a file"
                                               << "non può essere creata";
    }
    void unusableFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("registro.sqlite"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else {
            QFile f(dir.filePath(QStringLiteral("file")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            path = dir.filePath(QStringLiteral("file/sotto/registro.sqlite"));
        }
        RegisterError error;
        QVERIFY(!UnitRegister::openFile(path, &error));
        QFETCH(QString, says);
        QVERIFY2(error.message.contains(says), qPrintable(error.message));
        QVERIFY(error.message.contains(QDir::toNativeSeparators(path)));
    }

    void defaultFileMadeAtFirstUse() {
        const QString path = defaultRegisterPath();
        QVERIFY(path.endsWith(QStringLiteral("/SelvanaM/registro.sqlite")));
        QVERIFY(!QFile::exists(path));
        RegisterError error;
        auto reg = UnitRegister::openFile(path, &error);
        QVERIFY(reg);
        QVERIFY(QFile::exists(path));
    }

    void programsWritingAtOnce() {
        // Three programs and two threads of this one make the same new file and write it at the
        // same time.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("insieme.sqlite"));
        constexpr int kEach = 100;
        QList<QProcess*> writers;
        for (const char* prefix : {"A", "B", "C"}) {
            auto* p = new QProcess(this);
            p->start(QStringLiteral(REGISTER_WRITER),
                     {path, QString::number(kEach), QLatin1String(prefix)});
            writers << p;
        }
        QList<QThread*> threads;
        std::atomic<int> failures = 0;
        for (const char* prefix : {"D", "E"}) {
            threads << QThread::create([&, prefix] {
                RegisterError error;
                auto reg = UnitRegister::openFile(path, &error);
                if (!reg) {
                    ++failures;
                    return;
                }
                for (int i = 0; i < kEach; ++i) {
                    UnitRecord r = unit(QLatin1String(prefix) + QString::number(i), i, i);
                    if (reg->record(r))
                        ++failures;
                }
            });
            threads.last()->start();
        }
        for (QThread* t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        for (QProcess* p : writers) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            QVERIFY(p->readAllStandardOutput()
                        .replace("\r\n", "\n")
                        .contains(QStringLiteral("recorded %1\n").arg(kEach).toLatin1()));
        }
        QCOMPARE(failures.load(), 0);
        RegisterError error;
        auto reg = UnitRegister::openFile(path, &error);
        int records = 0;
        QVERIFY(!reg->count(records));
        QCOMPARE(records, 5 * kEach);
        QSqlQuery q(reg->database());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(DISTINCT id) FROM programmazioni")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 5 * kEach);
        int queued = 0;
        QVERIFY(!reg->pendingCount(queued));
        QCOMPARE(queued, 5 * kEach);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM schema_version")) && q.next());
        QCOMPARE(q.value(0).toInt(), schema::kCurrentVersion); // each step applied once
    }

    // A program that makes a new file holds its write lock, without WAL yet, while it turns it to
    // WAL: another one opening the file then is refused as busy at once, which is no damage.
    void fileBeingMadeByAnotherProgram() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nuovo.sqlite"));
        bool opened = false;
        {
            QSqlDatabase maker =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            maker.setDatabaseName(path);
            QVERIFY(maker.open());
            QVERIFY(QSqlQuery(maker).exec(QStringLiteral("BEGIN IMMEDIATE")));
            RegisterError error;
            std::unique_ptr<QThread> other(
                QThread::create([&] { opened = UnitRegister::openFile(path, &error) != nullptr; }));
            other->start();
            // It waits for the maker, as for a program's write.
            QVERIFY2(!other->wait(300), qPrintable(error.message + error.detail));
            QVERIFY(QSqlQuery(maker).exec(QStringLiteral("ROLLBACK")));
            QVERIFY(other->wait(10000));
            QVERIFY2(opened, qPrintable(error.message + error.detail));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    }

    void programKilledInsideAWrite() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("interrotto.sqlite"));
        QProcess writer;
        writer.start(
            QStringLiteral(REGISTER_WRITER),
            {path, QStringLiteral("5"), QStringLiteral("K"), QStringLiteral("--die-inside")});
        QByteArray seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen += writer.readAllStandardOutput()).contains("inside"),
                                 30000);
        // The other program waits for the lock the dying one holds: it records once it is gone.
        writer.kill(); // SIGKILL, TerminateProcess: nothing of it runs on
        QVERIFY(writer.waitForFinished(10000));
        RegisterError error;
        auto reg = UnitRegister::openFile(path, &error);
        QVERIFY(reg);
        int records = 0;
        int queued = 0;
        QVERIFY(!reg->count(records));
        QVERIFY(!reg->pendingCount(queued));
        QCOMPARE(records, 5);
        QCOMPARE(queued, 5);
        QSqlQuery q(reg->database());
        QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        UnitRecord r = unit(QStringLiteral("0000000F"), 0, 1);
        QVERIFY(!reg->record(r));
    }

    void installerName_data() {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("name");
        QTest::newRow("setting") << QVariant(QStringLiteral("Mario Rossi")) << "Mario Rossi";
        QTest::newRow("setting with blanks") << QVariant(QStringLiteral("  Anna  ")) << "Anna";
        QTest::newRow("blank setting: the system user")
            << QVariant(QStringLiteral("   ")) << "tecnico";
        QTest::newRow("no setting: the system user") << QVariant() << "tecnico";
    }
    void installerName() {
        QFETCH(QVariant, setting);
        qputenv("USER", "tecnico");
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("SelvanaM"),
                    QStringLiteral("SelvanaM"));
        if (setting.isValid())
            s.setValue(QStringLiteral("CONFIG/Installatore"), setting);
        else
            s.remove(QStringLiteral("CONFIG/Installatore"));
        s.sync();
        QTEST(registry::installerName(), "name");
    }

    void serverAddress_data() {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("shown");
        QTest::newRow("all parts") << "postgresql://anna:s3gr3ta@db.ditta.it:6543/registro"
                                   << "db.ditta.it" << 6543 << "anna"
                                   << "s3gr3ta"
                                   << "registro"
                                   << "postgresql://anna@db.ditta.it:6543/registro";
        QTest::newRow("short scheme, default port") << "postgres://anna@10.0.0.5/registro"
                                                    << "10.0.0.5" << 5432 << "anna"
                                                    << ""
                                                    << "registro"
                                                    << "postgresql://anna@10.0.0.5:5432/registro";
        QTest::newRow("socket folder and options")
            << "postgresql://anna@/registro?host=/run/pg&sslmode=disable"
            << "/run/pg" << 5432 << "anna"
            << ""
            << "registro"
            << "postgresql://anna@:5432/registro?host=/run/pg&sslmode=disable";
        QTest::newRow("no database: the user's") << "postgresql://anna@server"
                                                 << "server" << 5432 << "anna"
                                                 << ""
                                                 << "anna"
                                                 << "postgresql://anna@server:5432/anna";
        QTest::newRow("another scheme") << "mysql://anna@server/db"
                                        << "" << 0 << ""
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("not a URI") << "server:5432"
                                   << "" << 0 << ""
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("port out of range") << "postgresql://a@s:70000/d"
                                           << "" << 0 << ""
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("the client key's password")
            << "postgresql://anna@server/r?sslpassword=SEGRETA"
            << "server" << 5432 << "anna"
            << ""
            << "r"
            << "postgresql://anna@server:5432/r?sslpassword=SEGRETA";
        // Refused, with a password the reason must not show: the password column holds it.
        const QList<std::pair<const char*, const char*>> secret = {
            {"port out of range, a password", "postgresql://u:SEGRETA@127.0.0.1:99999/registro"},
            {"unclosed bracket, a password", "postgresql://u:SEGRETA@[::1/registro"},
            {"another scheme, a password", "mysql://u:SEGRETA@server/db"},
            {"a password holding / and @", "postgresql://u:x/y@SEGRETA@server:99999/db"},
            {"key=value text, a quoted password", "host=server password='x SEGRETA'"},
            {"password key percent-encoded", "postgresql://u@server:99999/db?pass%77ord=SEGRETA"},
        };
        for (const auto& [name, uri] : secret)
            QTest::newRow(name) << QString::fromLatin1(uri) << "" << 0 << ""
                                << "SEGRETA"
                                << ""
                                << "";
    }
    void serverAddress() {
        QFETCH(QString, uri);
        QFETCH(QString, host);
        QString error;
        const auto a = ServerAddress::parse(uri, &error);
        QFETCH(QString, password);
        if (host.isEmpty()) {
            QVERIFY(!a);
            QVERIFY2(error.contains(QStringLiteral("non è valido")), qPrintable(error));
            // The reason quotes the address, "***" in place of its password.
            if (!password.isEmpty())
                QVERIFY2(!error.contains(password) && error.contains(QStringLiteral("***")),
                         qPrintable(error));
            return;
        }
        QVERIFY2(a, qPrintable(error));
        QCOMPARE(a->host, host);
        QTEST(a->port, "port");
        QTEST(a->user, "user");
        QCOMPARE(a->password, password);
        QTEST(a->database, "database");
        QTEST(a->shown(), "shown");
        // Messages show where a password is, never the password (SEGRETA is one too).
        QCOMPARE(a->displayed().contains(QStringLiteral(":***@")), !password.isEmpty());
        QVERIFY(password.isEmpty() || !a->displayed().contains(password));
        QVERIFY(!a->displayed().contains(QStringLiteral("SEGRETA")));
    }

    // Each way a connection to the shared server fails is told for what it is. PORT: the test
    // server's; SILENT: a port that never answers.
    void connectionFaults_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<ServerFault>("fault");
        QTest::addColumn<QString>("says");
        const QString at = QStringLiteral("@127.0.0.1:PORT/postgres");
        QTest::newRow("wrong password") << "postgresql://selvana_password:sbagliata" + at
                                        << ServerFault::Authentication << "rifiuta la password";
        QTest::newRow("password missing")
            << "postgresql://selvana_password" + at << ServerFault::Authentication << "~/.pgpass";
        QTest::newRow("role not allowed to log in")
            << "postgresql://selvana_nologin" + at << ServerFault::Authentication
            << "non ammette l'utente \"selvana_nologin\"";
        QTest::newRow("unknown role") << "postgresql://nessuno" + at << ServerFault::UnknownRole
                                      << "l'utente \"nessuno\" non esiste";
        QTest::newRow("unknown database")
            << "postgresql://selvana@127.0.0.1:PORT/non_esiste" << ServerFault::UnknownDatabase
            << "il database \"non_esiste\" non esiste";
        QTest::newRow("TLS required, the server has none")
            << "postgresql://selvana" + at + "?sslmode=require" << ServerFault::Tls
            << "non offre connessioni cifrate";
        QTest::newRow("bad sslmode") << "postgresql://selvana" + at + "?sslmode=obbligatorio"
                                     << ServerFault::BadOption << "\"sslmode=obbligatorio\"";
        QTest::newRow("unknown option") << "postgresql://selvana" + at + "?colore=blu"
                                        << ServerFault::BadOption << "\"colore\" dell'indirizzo";
        QTest::newRow("setting refused by the server")
            << "postgresql://selvana" + at + "?options=-c%20colore%3Dblu" << ServerFault::BadOption
            << "non accetta un'opzione";
        QTest::newRow("nobody at that port") << "postgresql://selvana@127.0.0.1:1/postgres"
                                             << ServerFault::Unreachable << "nessun server";
        QTest::newRow("silent server") << "postgresql://selvana@127.0.0.1:SILENT/postgres"
                                       << ServerFault::Silent << "non risponde entro 2 secondi";
    }
    void connectionFaults() {
        SELVANA_REQUIRE_POSTGRES();
        QFETCH(QString, address);
        QFETCH(ServerFault, fault);
        QFETCH(QString, says);
        const SilentPort silent;
        address.replace(QStringLiteral("PORT"), QString::number(QUrl(PgServer::uri()).port()))
            .replace(QStringLiteral("SILENT"), QString::number(silent.port()));
        qunsetenv("PGPASSWORD");
        QString error;
        const auto server = ServerAddress::parse(address, &error);
        QVERIFY2(server, qPrintable(error));
        QTemporaryDir dir;
        auto local = emptyRegister(QStringLiteral("sqlite"), dir, QStringLiteral("locale"));
        QVERIFY(local);
        RegisterSync sync(*local, *server);
        sync.setConnectTimeout(2);
        QElapsedTimer took;
        took.start();
        SyncReport report;
        const auto failed = sync.run(report);
        // A silent server is waited for once, never a second time by the diagnosis.
        QVERIFY(took.elapsed() < 3500);
        QVERIFY(failed);
        const QString said = failed->message + QLatin1Char('\n') + failed->detail;
        QVERIFY2(failed->fault == fault, qPrintable(said));
        QVERIFY2(failed->message.contains(says), qPrintable(said));
        // Waiting mends the network, not a setting.
        QCOMPARE(failed->message.contains(QStringLiteral("appena il server risponde")),
                 !isConfigurationFault(fault));
        QVERIFY(!said.contains(QStringLiteral("sbagliata")));
    }

    void copyAge_data() {
        QTest::addColumn<int>("secondsAgo"); // -1: never copied
        QTest::addColumn<QString>("text");
        const QString p = QStringLiteral("Copia del registro condiviso aggiornata ");
        QTest::newRow("never") << -1
                               << "Copia del registro condiviso mai aggiornata: i controlli "
                                  "vedono solo le periferiche registrate su questo computer";
        QTest::newRow("just now") << 59 << p + "adesso";
        QTest::newRow("clock behind") << -600 << p + "adesso";
        QTest::newRow("one minute") << 60 << p + "1 minuto fa";
        QTest::newRow("twelve minutes") << 12 * 60 + 30 << p + "12 minuti fa";
        QTest::newRow("one hour") << 3600 << p + "1 ora fa";
        QTest::newRow("five hours") << 5 * 3600 + 59 * 60 << p + "5 ore fa";
        QTest::newRow("one day") << 24 * 3600 << p + "1 giorno fa";
        QTest::newRow("nine days") << 9 * 24 * 3600 + 100 << p + "9 giorni fa";
    }
    void copyAge() {
        QFETCH(int, secondsAgo);
        const QDateTime now = kMorning;
        std::optional<QDateTime> copied;
        if (secondsAgo != -1)
            copied = now.addSecs(-secondsAgo);
        QTEST(copyAgeText(copied, now), "text");
    }
};

SELVANA_TEST_MAIN(TestUnitRegister)
#include "tst_unit_register.moc"
