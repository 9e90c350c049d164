#include "cli/application_kind.h"
#include "cli/command_line.h"
#include "cli_rig.h"
#include "common/sample_images.h"
#include "common/test_main.h"
#include "core/files/config_file.h"
#include "core/image/memory_map.h"
#include "register_rig.h"
#include "registry/register_sync.h"
#include "registry/unit_register.h"
#include "serial/settings_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace selvana;
using namespace selvana::registry;
using selvana::testing::CliProcess;
using selvana::testing::CliRun;
using Command = selvana::cli::Options::Command;

namespace {

QByteArray fileOf(const Image& image, int m6, int uhf) {
    return conf::fileContent(m6, uhf, image);
}

QByteArray corpus(const char* name) {
    QFile f(QStringLiteral(SELVANA_SOURCE_DIR "/tests/fuzz/corpus/config_file/") +
            QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.read(conf::kFileSize) : QByteArray();
}

QByteArray randomFile(quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(conf::kFileSize, 0);
    for (char& b : bytes)
        b = static_cast<char>(random.bounded(256));
    return bytes;
}

// Image byte k of a configuration file's content (k from 5).
int imageByte(const QByteArray& content, int k) {
    return static_cast<std::uint8_t>(content[k - conf::kFirstImageByte + 2]);
}

UnitRecord unit(const QString& serial, const QString& site, int code, const QString& installer) {
    UnitRecord r =
        recordOfConfiguration(serial, fileOf(testing::sampleProteusX(), 1, 0), Outcome::Written);
    r.site = site;
    r.description = QStringLiteral("Zona ") + serial.right(2);
    r.installer = installer;
    r.peripheralCode = code;
    return r;
}

} // namespace

class TestCliRegister : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

    // decode --json of the content, through the program.
    QJsonObject decoded(const QByteArray& content) {
        const QString path = home_.filePath(QStringLiteral("in.con"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return {};
        f.close();
        CliRun cli;
        if (cli.run({QStringLiteral("decode"), path, QStringLiteral("--json")}) != 0)
            return {};
        return QJsonDocument::fromJson(cli.out().toUtf8()).object();
    }

    // encode of the JSON, through the program: exit status, the file's content, the errors.
    // `existing` is what the output file held before, if anything.
    std::tuple<int, QByteArray, QString> encoded(const QJsonObject& json,
                                                 const QByteArray& existing = {}) {
        const QString in = home_.filePath(QStringLiteral("in.json"));
        const QString out = home_.filePath(QStringLiteral("out.con"));
        QFile::remove(out);
        if (!existing.isEmpty()) {
            QFile before(out);
            if (!before.open(QIODevice::WriteOnly) || before.write(existing) != existing.size())
                return {-1, {}, QStringLiteral("cannot write %1").arg(out)};
        }
        QFile f(in);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(json).toJson());
        f.close();
        CliRun cli;
        const int status = cli.run({QStringLiteral("encode"), in, QStringLiteral("-o"), out});
        QFile result(out);
        return {status, result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray(),
                cli.err()};
    }

private slots:
    void commandLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // part of the reason; empty: accepted
        QTest::newRow("encode") << QStringList{"encode", "a.json", "-o", "a.con"} << "";
        QTest::newRow("encode without -o") << QStringList{"encode", "a.json"} << "-o FILE";
        QTest::newRow("a site on two lines")
            << QStringList{"write", "a.con", "--sito", "Villa\nRosa"} << "carattere di controllo";
        QTest::newRow("a zone too long")
            << QStringList{"write", "a.con", "--zona", QString(81, QLatin1Char('z'))}
            << "al massimo 80";
        QTest::newRow("encode without the JSON")
            << QStringList{"encode", "-o", "a.con"} << "manca il file";
        QTest::newRow("registro") << QStringList{"registro"} << "";
        QTest::newRow("registro searching")
            << QStringList{"registro", "--sito", "Villa",   "--rete", "12",   "--serial",
                           "1234abcd", "--csv",  "--tutte", "--pdf",  "s.pdf"}
            << "";
        QTest::newRow("registro with a server")
            << QStringList{"registro", "--registro", "postgresql://a@server/registro"} << "";
        QTest::newRow("registro: a bad server")
            << QStringList{"registro", "--registro", "a@b"} << "non è valido";
        QTest::newRow("registro: network out of range")
            << QStringList{"registro", "--rete", "65536"} << "0 a 65535";
        QTest::newRow("registro: empty site") << QStringList{"registro", "--sito", " "} << "--sito";
        QTest::newRow("registro: two outputs")
            << QStringList{"registro", "--csv", "--json"} << "una sola uscita";
        QTest::newRow("registro: a file") << QStringList{"registro", "x.con"} << "non accetta";
        QTest::newRow("--sito elsewhere")
            << QStringList{"decode", "a.con", "--sito", "V"} << "non vale per il comando decode";
        QTest::newRow("read keeps -o") << QStringList{"read", "-o", "letto.con"} << "";
    }
    void commandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        cli::Options options;
        const auto reason = cli::parseCommandLine(arguments, options);
        if (error.isEmpty()) {
            QVERIFY2(!reason, qPrintable(reason.value_or(QString())));
            if (options.command == Command::Read)
                QCOMPARE(options.file, QStringLiteral("letto.con"));
            if (options.command == Command::Encode) {
                QCOMPARE(options.file, QStringLiteral("a.json"));
                QCOMPARE(options.output, QStringLiteral("a.con"));
            }
            if (arguments.contains(QStringLiteral("--rete"))) {
                QCOMPARE(options.network, std::optional<int>(12));
                QCOMPARE(options.serial, QStringLiteral("1234ABCD"));
                QCOMPARE(options.site, QStringLiteral("Villa"));
                QVERIFY(options.csv && options.allWrites);
                QCOMPARE(options.pdfPath, QStringLiteral("s.pdf"));
            }
        } else {
            QVERIFY(reason);
            QVERIFY2(reason->contains(error), qPrintable(*reason));
        }
    }

    void decodeThenEncodeGivesTheSameBytes_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("existing"); // the output file before encode
        QTest::newRow("Proteus-X VHF M6")
            << fileOf(testing::sampleProteusX(), 1, 0) << QByteArray();
        QTest::newRow("over a longer file")
            << fileOf(testing::sampleProteusX(), 1, 0) << QByteArray(200, '\xAA');
        QTest::newRow("Sicep UHF before M6")
            << fileOf(testing::sampleSicep(), 0, 1) << QByteArray();
        for (const char* name : {"m6-vhf", "before-m6-uhf-file", "longer-mismatch"})
            QTest::newRow(name) << corpus(name) << QByteArray();
        QByteArray odd = fileOf(testing::sampleSicep(), 1, 1);
        odd[0] = 'X';
        odd[1] = '\x01';
        QTest::newRow("markers of no generation or band") << odd << QByteArray();
        QTest::newRow("all zero") << QByteArray(conf::kFileSize, '\0') << QByteArray();
        QTest::newRow("all 0xFF") << QByteArray(conf::kFileSize, '\xFF') << QByteArray();
        for (quint32 seed : {1u, 2u, 3u, 4u})
            QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed)))
                << randomFile(seed) << QByteArray();
    }
    void decodeThenEncodeGivesTheSameBytes() {
        QFETCH(QByteArray, content);
        QCOMPARE(content.size(), conf::kFileSize);
        const QJsonObject json = decoded(content);
        QVERIFY(!json.isEmpty());
        QFETCH(QByteArray, existing);
        const auto [status, bytes, err] = encoded(json, existing);
        QVERIFY2(status == 0, qPrintable(err));
        QCOMPARE(bytes.toHex(' '), content.toHex(' '));
    }

    void editedValues_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QList<int>>("changed"); // image bytes that change, 64 aside
        QTest::addColumn<QString>("refusal");    // part of it; empty: accepted
        const QByteArray proteus = fileOf(testing::sampleProteusX(), 1, 0);
        const QByteArray sicep = fileOf(testing::sampleSicep(), 0, 1);
        using L = QList<int>;
        QTest::newRow("network") << proteus << "CodiceRete" << QJsonValue(345) << L{24, 25} << "";
        QTest::newRow("code") << proteus << "CodicePeriferica" << QJsonValue(301) << L{27} << "";
        QTest::newRow("Sicep code in BCD")
            << sicep << "CodicePeriferica" << QJsonValue(4321) << L{26, 27} << "";
        QTest::newRow("protocol to Sicep: the code in BCD")
            << proteus << "Protocollo" << QJsonValue(2) << L{15, 26, 27} << "";
        QTest::newRow("frequency")
            << proteus << "FrequenzaTX" << QJsonValue(156.0125) << L{7, 10} << "";
        QTest::newRow("frequency to the nearest step")
            << proteus << "FrequenzaTX" << QJsonValue(156.013) << L{7, 10} << "";
        QTest::newRow("siren time") << proteus << "TempoSirena" << QJsonValue(40) << L{45} << "";
        QTest::newRow("a tick as a boolean")
            << proteus << "DoppioMessaggio" << QJsonValue(false) << L{41} << "";
        QTest::newRow("power") << sicep << "PotenzaRF" << QJsonValue(10) << L{5, 8} << "";
        QTest::newRow("code too high")
            << proteus << "CodicePeriferica" << QJsonValue(40000) << L{} << "CodicePeriferica";
        QTest::newRow("code too high for Sicep")
            << sicep << "CodicePeriferica" << QJsonValue(12000) << L{} << "CodicePeriferica";
        QTest::newRow("frequency out of both bands")
            << proteus << "FrequenzaTX" << QJsonValue(300.0) << L{} << "FrequenzaTX";
        QTest::newRow("power neither 3 nor 10")
            << proteus << "PotenzaRF" << QJsonValue(5) << L{} << "PotenzaRF";
        QTest::newRow("a number as text")
            << proteus << "TempoSirena" << QJsonValue("30") << L{} << "TempoSirena";
        QTest::newRow("band alone follows the frequency")
            << proteus << "BandaUHF" << QJsonValue(1) << L{} << "BandaUHF";
        QTest::newRow("mains-failure input while it is off")
            << sicep << "SpontaneaIngresso" << QJsonValue(16) << L{} << "SpontaneaIngresso";
        QTest::newRow("a field that does not exist")
            << proteus << "Pippo" << QJsonValue(1) << L{} << "Pippo";
    }
    void editedValues() {
        QFETCH(QByteArray, content);
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QJsonObject json = decoded(content);
        QJsonObject fields = json.value(QStringLiteral("campi")).toObject();
        QJsonObject f = fields.value(field).toObject();
        f.insert(QStringLiteral("valore"), value);
        f.insert(QStringLiteral("testo"), QStringLiteral("non letto")); // only "valore" counts
        fields.insert(field, f);
        json.insert(QStringLiteral("campi"), fields);
        const auto [status, bytes, err] = encoded(json);
        QFETCH(QString, refusal);
        if (!refusal.isEmpty()) {
            QCOMPARE(status, 6);
            QVERIFY2(err.contains(refusal), qPrintable(err));
            QVERIFY(err.contains(QStringLiteral("Nessun file è stato scritto")));
            QVERIFY(bytes.isEmpty());
            return;
        }
        QVERIFY2(status == 0, qPrintable(err));
        QFETCH(QList<int>, changed);
        QCOMPARE(bytes.left(2), content.left(2));
        int before = 0;
        int after = 0;
        for (int k = map::kFlags; k < map::kChecksum; ++k) {
            before += imageByte(content, k);
            after += imageByte(bytes, k);
            QCOMPARE(imageByte(bytes, k) != imageByte(content, k), changed.contains(k));
        }
        // Byte 64 stays right for the same serial numbers.
        QCOMPARE((imageByte(bytes, map::kChecksum) - after) & 0xFF,
                 (imageByte(content, map::kChecksum) - before) & 0xFF);
        // And the file reads back with the value asked for.
        const QJsonValue got = decoded(bytes)
                                   .value(QStringLiteral("campi"))
                                   .toObject()
                                   .value(field)
                                   .toObject()
                                   .value(QStringLiteral("valore"));
        QVERIFY2(qAbs(got.toDouble(got.toBool()) - value.toDouble(value.toBool())) < 0.007,
                 qPrintable(QString::number(got.toDouble())));
    }

    void encodeRefusesWhatIsNotADecode_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("not JSON") << QByteArray("{ campi: ") << 2 << "non è un JSON valido";
        QTest::newRow("an array") << QByteArray("[]") << 2 << "non è un oggetto";
        QTest::newRow("no image bytes") << QByteArray("{\"campi\": {}}") << 6 << "byte5a64";
        QTest::newRow("no markers")
            << QByteArray("{\"byte5a64\": \"" + QByteArray(120, '0') + "\"}") << 6
            << "marcatore di firmware";
    }
    void encodeRefusesWhatIsNotADecode() {
        QFETCH(QByteArray, text);
        const QString in = home_.filePath(QStringLiteral("bad.json"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        CliRun cli;
        const QString out = home_.filePath(QStringLiteral("bad.con"));
        QTEST(cli.run({QStringLiteral("encode"), in, QStringLiteral("-o"), out}), "status");
        QFETCH(QString, says);
        QVERIFY2(cli.err().contains(says), qPrintable(cli.err()));
        QVERIFY(!QFile::exists(out));
    }

    void listsAndSearches_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines"); // parts of the output's lines, in order
        QTest::addColumn<QStringList>("ends");  // and how they end, where given
        QTest::newRow("text") << QStringList{}
                              << QStringList{"Numero di serie", "1234000C", "1234000B", "1234000A"}
                              << QStringList{};
        QTest::newRow("a site") << QStringList{"--sito", "città"}
                                << QStringList{"Numero di serie", "1234000C  "} << QStringList{};
        QTest::newRow("a serial number")
            << QStringList{"--serial", "1234000b"} << QStringList{"Numero di serie", "1234000B"}
            << QStringList{};
        // Each write with what it changed, and what its unit held otherwise when read back.
        QTest::newRow("every write")
            << QStringList{"--tutte", "--serial", "1234000A"}
            << QStringList{"Numero di serie  Data e ora",
                           "Rifiutata",
                           "Scritta",
                           "    Codice Periferica: 99 → 100",
                           "    Tempo Sirena (s): 180 → 45",
                           "    Rilettura diversa: Tempo Sirena (s): 45 → 0"}
            << QStringList{"Esito      Verifica  Installatore", "", "diversa"};
        QTest::newRow("every write, CSV")
            << QStringList{"--tutte", "--serial", "1234000A", "--csv"}
            << QStringList{"numero_di_serie;", "1234000A;", "1234000A;",
                           "Tempo Sirena (s): 180 → 45\";diversa;Tempo Sirena (s): 45 → 0"}
            << QStringList{";doppio;modifiche;verifica;differenze", ";no;;;",
                           ";no;\"Codice Periferica: 99 → 100"};
        QTest::newRow("CSV") << QStringList{"--csv", "--rete", "12"}
                             << QStringList{"numero_di_serie;data_ora;installatore;sito",
                                            "1234000C;", "1234000B;", "1234000A;"}
                             << QStringList{};
        QTest::newRow("codes held twice, marked")
            << QStringList{"--csv"}
            << QStringList{"copia_di_sicurezza;doppio", "1234000C;", "1234000D;", "1234000B;",
                           "1234000A;"}
            << QStringList{"", ";sì", ";sì", ";no", ";no"};
        QTest::newRow("only codes held twice")
            << QStringList{"--duplicati"}
            << QStringList{"Numero di serie", "1234000C", "1234000D", "* codice doppio"}
            << QStringList{"", "*102", "*102", ""};
    }
    void listsAndSearches() {
        CliRun cli;
        {
            RegisterError error;
            auto reg = UnitRegister::openFile(cli.dataFolder() + "/registro.sqlite", &error);
            QVERIFY(reg);
            const QDateTime t(QDate(2026, 12, 8), QTime(9, 0), Qt::UTC);
            int minute = 0;
            for (const auto& [serial, site, outcome] :
                 {std::tuple{"1234000A", "Villa", Outcome::Written},
                  std::tuple{"1234000B", "Villa", Outcome::Written},
                  std::tuple{"1234000C", "Città Alta", Outcome::NoAnswer},
                  std::tuple{"1234000A", "Villa", Outcome::Refused}}) {
                UnitRecord r = unit(QLatin1String(serial), QString::fromUtf8(site), 100 + minute,
                                    QStringLiteral("Anna"));
                r.outcome = outcome;
                if (minute == 0) {
                    r.changes =
                        QStringList{"Codice Periferica: 99 → 100", "Tempo Sirena (s): 180 → 45"};
                    r.verification = Verification::Differs;
                    r.verificationDifferences = QStringList{"Tempo Sirena (s): 45 → 0"};
                }
                r.time = t.addSecs(60LL * minute++);
                QVERIFY(!reg->record(r));
            }
        }
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, ends);
        if (!ends.isEmpty()) {
            // Another unit, offline, took 1234000C's code: the two meet in this register.
            RegisterError error;
            auto reg = UnitRegister::openFile(cli.dataFolder() + "/registro.sqlite", &error);
            UnitRecord r = unit(QStringLiteral("1234000D"), QStringLiteral("Città Alta"), 102,
                                QStringLiteral("Luca"));
            r.time = QDateTime(QDate(2026, 12, 8), QTime(10, 0), Qt::UTC);
            QVERIFY(reg && !reg->record(r));
        }
        QCOMPARE(cli.run(QStringList{QStringLiteral("registro")} + arguments), 0);
        const QStringList out = cli.out().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QFETCH(QStringList, lines);
        QCOMPARE(out.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(out[i].contains(lines[i]), qPrintable(out[i]));
            if (i < ends.size())
                QVERIFY2(out[i].contains(ends[i]), qPrintable(out[i]));
        }

        CliRun& json = cli;
        json.clear();
        QStringList jsonArguments = arguments;
        jsonArguments.removeAll(QStringLiteral("--csv"));
        QCOMPARE(json.run(QStringList{QStringLiteral("registro"), QStringLiteral("--json")} +
                          jsonArguments),
                 0);
        const QJsonArray array = QJsonDocument::fromJson(json.out().toUtf8()).array();
        QCOMPARE(array.size(), out.filter(QRegularExpression(QStringLiteral("^1234"))).size());
        for (const QJsonValue& write : array) {
            const QJsonObject o = write.toObject();
            const bool read = o[QStringLiteral("verifica")] == QStringLiteral("diversa");
            QCOMPARE(o[QStringLiteral("modifiche")].toArray().size(), read ? 2 : 0);
            QCOMPARE(o[QStringLiteral("differenze")].toArray(),
                     read ? QJsonArray{QStringLiteral("Tempo Sirena (s): 45 → 0")} : QJsonArray{});
        }
    }

    void guiApplicationOnlyForTheSiteSheet_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("needed");
        QTest::newRow("the site sheet") << QStringList{"registro", "--pdf", "s.pdf"} << true;
        QTest::newRow("the site sheet of a site")
            << QStringList{"registro", "--sito", "Villa", "--pdf=s.pdf", "--csv"} << true;
        QTest::newRow("the register only") << QStringList{"registro", "--csv"} << false;
        QTest::newRow("--pdf without its file") << QStringList{"registro", "--pdf"} << false;
        QTest::newRow("a file named like a sheet")
            << QStringList{"read", "-o", "registro.pdf"} << false;
        QTest::newRow("help") << QStringList{"--help"} << false;
    }
    void guiApplicationOnlyForTheSiteSheet() {
        QFETCH(QStringList, arguments);
        QTEST(cli::needsGuiApplication(arguments), "needed");
    }

    void siteSheetWithoutADisplay() {
#ifdef Q_OS_WIN
        QSKIP("a program started from here keeps its register in the Windows user's own AppData, "
              "which no HOME moves: scripts/windows/test-installer.sh makes the installed one's "
              "site sheet");
#endif
        QTemporaryDir home;
        {
            RegisterError error;
            auto reg =
                UnitRegister::openFile(home.path() + "/data/SelvanaM/registro.sqlite", &error);
            for (int i = 0; i < 3; ++i) {
                UnitRecord r = unit(QStringLiteral("4321000%1").arg(i), QStringLiteral("Villa"),
                                    i + 1, QStringLiteral("Anna"));
                QVERIFY(!reg->record(r));
            }
        }
        // No display and no platform chosen: the program picks one that needs none.
        CliProcess cli(home.path());
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            cli.setEnvironment(QLatin1String(name), QString());
        const QString pdf = home.filePath(QStringLiteral("scheda.pdf"));
        QCOMPARE(cli.run({QStringLiteral("registro"), QStringLiteral("--sito"),
                          QStringLiteral("villa"), QStringLiteral("--pdf"), pdf}),
                 0);
        QVERIFY2(cli.err().contains(QStringLiteral("(3 periferiche)")), qPrintable(cli.err()));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF-1."));
        QVERIFY(bytes.contains("/FontFile2"));

        CliProcess unwritable(home.path());
        QCOMPARE(unwritable.run({QStringLiteral("registro"), QStringLiteral("--pdf"),
                                 home.filePath(QStringLiteral("manca/scheda.pdf"))}),
                 2);
        QVERIFY(unwritable.err().contains(QStringLiteral("Impossibile scrivere la scheda")));
    }

    void sharedRegister() {
        SELVANA_REQUIRE_POSTGRES();
        const QString server = testing::PgServer::freshDatabase(QStringLiteral("tst_cli_register"));
        QVERIFY(!server.isEmpty());
        // Another installer's unit, on the server already.
        QTemporaryDir elsewhere;
        {
            RegisterError error;
            auto other =
                UnitRegister::openFile(elsewhere.filePath(QStringLiteral("r.sqlite")), &error);
            UnitRecord r = unit(QStringLiteral("5555000A"), QStringLiteral("Villa"), 7,
                                QStringLiteral("Luca"));
            QVERIFY(!other->record(r));
            QString e;
            SyncReport report;
            QVERIFY(!RegisterSync(*other, *ServerAddress::parse(server, &e)).run(report));
        }
        CliRun cli;
        SettingsStore().SaveSetting(QStringLiteral("Registro"), server);
        const int status = cli.run({QStringLiteral("registro")});
        SettingsStore().SaveSetting(QStringLiteral("Registro"), QString());
        QCOMPARE(status, 0);
        QVERIFY2(cli.out().contains(QStringLiteral("5555000A")), qPrintable(cli.out()));
        QVERIFY2(cli.err().contains(QStringLiteral("Copia del registro condiviso aggiornata "
                                                   "adesso")),
                 qPrintable(cli.err()));

        // --registro wins over the setting; a server that does not answer only says so.
        QUrl closed(server);
        closed.setPort(1);
        CliRun& offline = cli;
        offline.clear();
        QCOMPARE(offline.run(
                     {QStringLiteral("registro"), QStringLiteral("--registro"), closed.toString()}),
                 0);
        QVERIFY(offline.err().contains(QStringLiteral("non risponde")));
        QVERIFY(offline.err().contains(QStringLiteral("mai aggiornata")));
        QVERIFY(offline.out().contains(QStringLiteral("5555000A"))); // the local copy
    }

    // No output shows the password of an address, whatever is wrong with it, from the settings
    // or from the command line: "***" stands in its place. PORT: the test server's.
    void passwordNeverShown_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fromSettings");
        const QList<std::pair<const char*, const char*>> addresses = {
            {"port out of range", "postgresql://u:SEGRETA@127.0.0.1:99999/registro"},
            {"unclosed bracket", "postgresql://u:SEGRETA@[::1/registro"},
            {"another scheme", "mysql://u:SEGRETA@server/db"},
            {"key=value text", "host=server password=SEGRETA"},
            {"wrong password", "postgresql://selvana_password:SEGRETA@127.0.0.1:PORT/postgres"},
        };
        for (const auto& [name, address] : addresses) {
            for (const bool settings : {true, false})
                QTest::addRow("%s, %s", name, settings ? "setting" : "--registro")
                    << QString::fromLatin1(address) << settings;
        }
    }
    void passwordNeverShown() {
        QFETCH(QString, address);
        QFETCH(bool, fromSettings);
        if (address.contains(QStringLiteral("PORT"))) {
            SELVANA_REQUIRE_POSTGRES();
            address.replace(QStringLiteral("PORT"),
                            QString::number(QUrl(testing::PgServer::uri()).port()));
        }
        CliRun cli;
        QStringList arguments{QStringLiteral("registro")};
        if (fromSettings)
            SettingsStore().SaveSetting(QStringLiteral("Registro"), address);
        else
            arguments << QStringLiteral("--registro") << address;
        cli.run(arguments);
        SettingsStore().SaveSetting(QStringLiteral("Registro"), QString());
        const QString output = cli.out() + cli.err();
        QVERIFY2(!output.contains(QStringLiteral("SEGRETA"), Qt::CaseInsensitive),
                 qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("***")), qPrintable(output));
    }
};

SELVANA_TEST_MAIN(TestCliRegister)
#include "tst_cli_register.moc"
