#include "CommandLine.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QByteArray kConf = "xdg/tallyvane/tallyvane.conf";
const QByteArray kHomeConf = "home/.config/tallyvane/tallyvane.conf";
// In every password a test writes: no message may show it.
const QString kSecret = QStringLiteral("s3cr");

// A site in a scratch directory: XDG_CONFIG_HOME and HOME point into it, "DIR/" in a value
// stands for it.
class Site {
public:
    Site()
    {
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("xdg")));
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    }

    QString resolve(QString text) const
    {
        return text.replace(QStringLiteral("DIR/"), dir.path() + u'/');
    }
    // Content "<fifo>" makes a named pipe without a writer.
    QString write(const QString& name, const QByteArray& bytes, int mode = 0600) const
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        if (bytes == "<fifo>") {
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
            return path;
        }
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        file.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    // "NAME=value" sets a variable, "NAME" removes it; files are pairs of name and content.
    CommandLine run(const QStringList& args, const QStringList& variables,
                    const QByteArrayList& files = {})
    {
        for (qsizetype i = 0; i + 1 < files.size(); i += 2)
            write(QString::fromUtf8(files[i]), files[i + 1]);
        for (const QString& variable : variables) {
            const qsizetype eq = variable.indexOf(u'=');
            if (eq < 0)
                environment.remove(variable);
            else
                environment.insert(variable.left(eq), resolve(variable.mid(eq + 1)));
        }
        QStringList arguments{QStringLiteral("tallyvane")};
        for (const QString& arg : args)
            arguments << resolve(arg);
        return parseCommandLine(arguments, environment);
    }

    QTemporaryDir dir;
    QProcessEnvironment environment;
};

QString summary(const ConnectionSettings& s)
{
    if (s.kind == ConnectionSettings::Kind::Sqlite)
        return QStringLiteral("sqlite ") + s.sqliteFile;
    return QStringLiteral("%1,%2 %3 %4 %5")
        .arg(s.host)
        .arg(s.port)
        .arg(s.database, s.user, s.password);
}

} // namespace

class TestSiteSettings : public QObject {
    Q_OBJECT

private slots:
    // Each value from the first source that has one: command line, environment, settings
    // file, built-in.
    void precedence_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QString>("expected");
        const QByteArray all =
            "[server]\nhost=f.example\nport=1433\ndatabase=Site\nuser=op\npassword=fpw\n";
        const QStringList environment{"TALLYVANE_SERVER=e", "TALLYVANE_DATABASE=EnvDb",
                                      "TALLYVANE_USER=envop", "TALLYVANE_PASSWORD_FILE=DIR/pw"};
        QTest::newRow("built-in") << QStringList{} << QStringList{} << QByteArrayList{}
                                  << "localhost,27999 KvtCP sa HbnTr4417";
        QTest::newRow("file") << QStringList{} << QStringList{} << QByteArrayList{kConf, all}
                              << "f.example,1433 Site op fpw";
        QTest::newRow("file, some keys") << QStringList{} << QStringList{}
                                         << QByteArrayList{kConf, "[server]\nport=2000\nuser=op\n"}
                                         << "localhost,2000 KvtCP op HbnTr4417";
        // TALLYVANE_SERVER names the whole server: its port is not the file's.
        QTest::newRow("environment beats file")
            << QStringList{} << environment << QByteArrayList{kConf, all, "pw", "envpw\n"}
            << "e,27999 EnvDb envop envpw";
        QTest::newRow("--server beats environment")
            << QStringList{"--server", "c,7"} << environment
            << QByteArrayList{kConf, all, "pw", "envpw\n"} << "c,7 EnvDb envop envpw";
        QTest::newRow("empty variables are unset")
            << QStringList{} << QStringList{"TALLYVANE_SERVER=", "TALLYVANE_USER="}
            << QByteArrayList{kConf, all} << "f.example,1433 Site op fpw";
        QTest::newRow("--config instead of the default file")
            << QStringList{"--config", "DIR/named.conf"} << QStringList{}
            << QByteArrayList{kConf, all, "named.conf", "[server]\nhost=n\n"}
            << "n,27999 KvtCP sa HbnTr4417";
        QTest::newRow("~/.config without XDG_CONFIG_HOME")
            << QStringList{} << QStringList{"XDG_CONFIG_HOME"}
            << QByteArrayList{kConf, all, kHomeConf, "[server]\nhost=h\n"}
            << "h,27999 KvtCP sa HbnTr4417";
        QTest::newRow("relative XDG_CONFIG_HOME ignored")
            << QStringList{} << QStringList{"XDG_CONFIG_HOME=xdg"}
            << QByteArrayList{kConf, all, kHomeConf, "[server]\nhost=h\n"}
            << "h,27999 KvtCP sa HbnTr4417";
        QTest::newRow("comments, CRLF, and = # ; in a value")
            << QStringList{} << QStringList{}
            << QByteArrayList{kConf, "# c\r\n; c\r\n\r\n [server] \r\n  password =  a=b;c#d  \r\n"}
            << "localhost,27999 KvtCP sa a=b;c#d";
        QTest::newRow("empty password")
            << QStringList{} << QStringList{} << QByteArrayList{kConf, "[server]\npassword=\n"}
            << "localhost,27999 KvtCP sa ";
        QTest::newRow("password file keeps blanks, drops one line end")
            << QStringList{} << QStringList{"TALLYVANE_PASSWORD_FILE=DIR/pw"}
            << QByteArrayList{"pw", " p w \r\n"} << "localhost,27999 KvtCP sa  p w ";
        QTest::newRow("password file without line end")
            << QStringList{} << QStringList{"TALLYVANE_PASSWORD_FILE=DIR/pw"}
            << QByteArrayList{"pw", "pw"} << "localhost,27999 KvtCP sa pw";
        QTest::newRow("--sqlite reads no server settings")
            << QStringList{"--sqlite", "x.db"} << QStringList{"TALLYVANE_SERVER=,0"}
            << QByteArrayList{kConf, "[server]\nport=0\nhost=;;"} << "sqlite x.db";
    }
    void precedence()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, variables);
        QFETCH(QByteArrayList, files);
        QFETCH(QString, expected);
        Site site;
        const CommandLine result = site.run(args, variables, files);
        QCOMPARE(result.standardError, QString());
        QCOMPARE(result.action, CommandLine::Action::Run);
        QCOMPARE(summary(result.settings), expected);
    }

    // The TLS settings from the file or the environment, as the driver gets them.
    void tlsSettings_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QString>("expected"); // encryption, CA file, certificate host
        const QByteArray ca = "ca.pem";
        const QByteArray pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
        QTest::newRow("built-in: request, nothing checked")
            << QStringList{} << QStringList{} << QByteArrayList{} << "1 - -";
        QTest::newRow("file: require with its own authorities and host")
            << QStringList{} << QStringList{}
            << QByteArrayList{kConf,
                              "[server]\nhost=db.example\nencryption=require\nca_file=DIR_CA\n"
                              "certificate_host=DB.example\n",
                              ca, pem}
            << "2 DIR/ca.pem DB.example";
        QTest::newRow("environment beats file")
            << QStringList{}
            << QStringList{"TALLYVANE_ENCRYPTION=require", "TALLYVANE_CA_FILE=DIR/ca.pem"}
            << QByteArrayList{kConf, "[server]\nencryption=off\n", ca, pem} << "2 DIR/ca.pem -";
        QTest::newRow("off") << QStringList{} << QStringList{"TALLYVANE_ENCRYPTION=off"}
                             << QByteArrayList{} << "0 - -";
        QTest::newRow("request with authorities checks them")
            << QStringList{} << QStringList{"TALLYVANE_CA_FILE=DIR/ca.pem"}
            << QByteArrayList{ca, pem} << "1 DIR/ca.pem -";
        QTest::newRow("certificate host the same as --server's")
            << QStringList{"--server", "c.example,7"}
            << QStringList{"TALLYVANE_CERTIFICATE_HOST=c.example", "TALLYVANE_ENCRYPTION=require"}
            << QByteArrayList{} << "2 - c.example";
    }
    void tlsSettings()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, variables);
        QFETCH(QByteArrayList, files);
        QFETCH(QString, expected);
        Site site;
        for (QByteArray& file : files)
            file.replace("DIR_CA", QFile::encodeName(site.dir.filePath(QStringLiteral("ca.pem"))));
        const CommandLine result = site.run(args, variables, files);
        QCOMPARE(result.standardError, QString());
        const ConnectionSettings& c = result.settings;
        const auto shown = [](const QString& v) { return v.isEmpty() ? QStringLiteral("-") : v; };
        QCOMPARE(QStringLiteral("%1 %2 %3")
                     .arg(int(c.encryption))
                     .arg(shown(c.caFile), shown(c.certificateHost)),
                 site.resolve(expected));
    }

    void badValues_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QString>("mentions");
        const auto file = [](const char* text) { return QByteArrayList{kConf, text}; };
        const QStringList none;
        const QByteArrayList noFiles;
        const QString conf = QStringLiteral("tallyvane.conf: ");
        QTest::newRow("port 0") << none << none << file("[server]\nport=0")
                                << conf + "the server port must be a number from 1 to 65535";
        QTest::newRow("host with a semicolon") << none << none << file("[server]\nhost=h;x")
                                               << conf + "the server host must be a host name";
        QTest::newRow("host with a port") << none << none << file("[server]\nhost=h,1433")
                                          << conf + "the server host must be a host name";
        QTest::newRow("empty database")
            << none << none << file("[server]\ndatabase= ") << conf + "the database name is empty";
        QTest::newRow("empty user")
            << none << none << file("[server]\nuser=") << conf + "the user name is empty";
        QTest::newRow("password with };") << none << none << file("[server]\npassword=s3cr};x")
                                          << conf + "the password holds \"};\"";
        QTest::newRow("user with a tab") << none << none << file("[server]\nuser=a\tb")
                                         << conf + "the user name holds a line break or another";
        QTest::newRow("unknown key") << none << none << file("[server]\npasword=s3cr")
                                     << "tallyvane.conf:2: unknown key \"pasword\"";
        QTest::newRow("key before the group")
            << none << none << file("host=h\n[server]") << "tallyvane.conf:1: host is outside";
        QTest::newRow("other group") << none << none << file("[client]\nuser=u")
                                     << "tallyvane.conf:1: unknown group [client]";
        QTest::newRow("line without =")
            << none << none << file("[server]\ns3cr") << "tallyvane.conf:2: not a group";
        QTest::newRow("key twice") << none << none << file("[server]\nuser=a\nuser = b")
                                   << "tallyvane.conf:3: user is given twice";
        QTest::newRow("not UTF-8")
            << none << none << file("[server]\nuser=\xff") << "tallyvane.conf is not UTF-8 text";
        QTest::newRow("default file unreadable")
            << none << none << QByteArrayList{kConf + "/x", ""} << "cannot read";
        QTest::newRow("bad file under --server")
            << QStringList{"--server", "h"} << none << file("[server]\nport=0") << conf;
        QTest::newRow("--config missing") << QStringList{"--config", "DIR/none.conf"} << none
                                          << noFiles << "none.conf: no such settings file";
        QTest::newRow("--config empty")
            << QStringList{"--config", ""} << none << noFiles << "the --config file name is empty";
        QTest::newRow("--config twice")
            << QStringList{"--config", "a", "--config", "b"} << none << noFiles << "more than once";
        QTest::newRow("--config with --sqlite reads the file too")
            << QStringList{"--config", "a", "--sqlite", "b"} << none << noFiles
            << "a: no such settings file";
        QTest::newRow("database variable with };")
            << none << QStringList{"TALLYVANE_DATABASE=a};b"} << noFiles
            << "TALLYVANE_DATABASE: the database name holds \"};\"";
        QTest::newRow("user variable with a line break")
            << none << QStringList{"TALLYVANE_USER=a\nb"} << noFiles
            << "TALLYVANE_USER: the user name holds a line break";
        QTest::newRow("password file missing")
            << none << QStringList{"TALLYVANE_PASSWORD_FILE=DIR/none"} << noFiles
            << "TALLYVANE_PASSWORD_FILE: cannot read";
        QTest::newRow("password file of two lines")
            << none << QStringList{"TALLYVANE_PASSWORD_FILE=DIR/pw"}
            << QByteArrayList{"pw", "s3cr\nx\n"} << "TALLYVANE_PASSWORD_FILE: the password holds";
        // Files that never end or never answer, refused at once.
        const QStringList configFifo{"--config", "DIR/fifo"};
        QTest::newRow("--config a named pipe")
            << configFifo << none << QByteArrayList{"fifo", "<fifo>"} << "it is a named pipe";
        QTest::newRow("--config /dev/zero")
            << QStringList{"--config", "/dev/zero"} << none << noFiles
            << "cannot read /dev/zero: it is a character device, not a regular file";
        QTest::newRow("settings file too large")
            << none << none << file(QByteArray(70000, '#').constData())
            << "tallyvane.conf is larger than 64 KiB";
        QTest::newRow("password file a named pipe")
            << none << QStringList{"TALLYVANE_PASSWORD_FILE=DIR/fifo"}
            << QByteArrayList{"fifo", "<fifo>"} << "TALLYVANE_PASSWORD_FILE: cannot read";
        QTest::newRow("password file /dev/urandom")
            << none << QStringList{"TALLYVANE_PASSWORD_FILE=/dev/urandom"} << noFiles
            << "it is a character device";
        // Blank is empty for every value but the password.
        QTest::newRow("blank user variable") << none << QStringList{"TALLYVANE_USER= "} << noFiles
                                             << "TALLYVANE_USER: the user name is empty or blank";
        QTest::newRow("blank database variable")
            << none << QStringList{"TALLYVANE_DATABASE=\t "} << noFiles
            << "TALLYVANE_DATABASE: the database name is empty or blank";
        // Values are shown, never obeyed, and never at length.
        QTest::newRow("NUL in a value")
            << none << none << QByteArrayList{kConf, QByteArray("[server]\nhost=a\0b", 17)}
            << "not \"a\\0b\"";
        QTest::newRow("escape in a key")
            << none << none << file("[server]\n\x1b[2J\rx=1") << "unknown key \"\\e[2J\\rx\"";
        QTest::newRow("huge key") << none << none
                                  << QByteArrayList{kConf,
                                                    "[server]\n" + QByteArray(60000, 'k') + "=1"}
                                  << "unknown key \"kkkkk";
        QTest::newRow("alert limit not a number")
            << none << none << file("[alerts]\nbalance_floor=lots")
            << "tallyvane.conf:2: balance_floor must be off or a whole number";
        QTest::newRow("alert limit out of range")
            << none << none << file("# c\n[alerts]\nlosing_streak = 0")
            << "tallyvane.conf:3: losing_streak must be off or a number of bets from 1 to 50";
        QTest::newRow("unknown alert key")
            << none << none << file("[alerts]\nbalance=1") << "unknown key \"balance\"";
        QTest::newRow("fleet rule in a robot's group")
            << none << none << file("[alerts:追3]\noutage_seconds=5")
            << "outage_seconds applies to the whole fleet";
        QTest::newRow("robot group without a robot")
            << none << none << file("[alerts: ]") << "names no robot";
        QTest::newRow("alert rule given twice")
            << none << none << file("[alerts:追3]\nlosing_streak=2\nlosing_streak=3")
            << "losing_streak is given twice";
        QTest::newRow("bad alerts with --sqlite")
            << QStringList{"--sqlite", "x.db"} << none << file("[alerts]\noutage_seconds=-1")
            << "outage_seconds must be off";
        // TLS settings the driver cannot honour.
        const QByteArray pem = "-----BEGIN CERTIFICATE-----\n";
        QTest::newRow("encryption unknown")
            << none << none << file("[server]\nencryption=on")
            << conf + "encryption is \"on\" (known: off, request, require)";
        QTest::newRow("encryption in capitals")
            << none << QStringList{"TALLYVANE_ENCRYPTION=Require"} << noFiles
            << "TALLYVANE_ENCRYPTION: encryption is \"Require\"";
        QTest::newRow("CA file missing") << none << QStringList{"TALLYVANE_CA_FILE=DIR/none.pem"}
                                         << noFiles << "TALLYVANE_CA_FILE: ca_file";
        QTest::newRow("CA file a directory")
            << none << QStringList{"TALLYVANE_CA_FILE=DIR/"} << noFiles << "is not a file";
        QTest::newRow("CA file a named pipe")
            << none << QStringList{"TALLYVANE_CA_FILE=DIR/fifo"} << QByteArrayList{"fifo", "<fifo>"}
            << "is not a file";
        QTest::newRow("CA file without a certificate")
            << none << QStringList{"TALLYVANE_CA_FILE=DIR/ca.pem"}
            << QByteArrayList{"ca.pem", "-----BEGIN PRIVATE KEY-----\n"}
            << "holds no PEM certificate";
        QTest::newRow("CA file name with ;")
            << none << QStringList{"TALLYVANE_CA_FILE=DIR/a;b.pem"}
            << QByteArrayList{"a;b.pem", pem} << "holds \";\" or \"#\"";
        QTest::newRow("CA file name with two blanks")
            << none << QStringList{"TALLYVANE_CA_FILE=DIR/a  b.pem"}
            << QByteArrayList{"a  b.pem", pem} << "holds blanks";
        QTest::newRow("CA file with encryption off")
            << none << QStringList{"TALLYVANE_ENCRYPTION=off", "TALLYVANE_CA_FILE=DIR/ca.pem"}
            << QByteArrayList{"ca.pem", pem}
            << "TALLYVANE_CA_FILE: ca_file checks the server's certificate, but encryption is off "
               "(from TALLYVANE_ENCRYPTION)";
        QTest::newRow("certificate host with encryption off")
            << none << QStringList{"TALLYVANE_CERTIFICATE_HOST=localhost"}
            << file("[server]\nencryption=off") << "TALLYVANE_CERTIFICATE_HOST: certificate_host";
        QTest::newRow("certificate host not a host")
            << none << none << file("[server]\ncertificate_host=a b") << "not a host name";
        QTest::newRow("certificate host other than the host")
            << QStringList{"--server", "10.0.0.5"} << none
            << file("[server]\nhost=db.example\ncertificate_host=db.example")
            << conf + "certificate_host db.example differs from the host 10.0.0.5";
        QTest::newRow("escape in an argument") << QStringList{"\x1b]0;title\x07"} << none << noFiles
                                               << "unexpected argument \"\\e]0;title\\x07\"";
        QTest::newRow("escape in an option")
            << QStringList{"--\x1b[2J"} << none << noFiles << "unknown option \"\\e[2J\"";
    }
    void badValues()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, variables);
        QFETCH(QByteArrayList, files);
        QFETCH(QString, mentions);
        Site site;
        const CommandLine result = site.run(args, variables, files);
        QCOMPARE(result.action, CommandLine::Action::Exit);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.standardError.startsWith(QStringLiteral("tallyvane: ")));
        QCOMPARE(result.standardError.count(u'\n'), 1);
        QVERIFY(result.standardError.endsWith(u'\n'));
        QVERIFY2(result.standardError.contains(mentions), qPrintable(result.standardError));
        QVERIFY2(result.standardError.size() < 400, qPrintable(result.standardError.left(400)));
        for (const QChar c : result.standardError.chopped(1))
            QVERIFY2(c.category() != QChar::Other_Control, qPrintable(result.standardError));
        QVERIFY(!result.standardError.contains(kSecret));
    }

    // The rules from the file: defaults, the fleet's, a robot's own; with a server or a file.
    void alertRules_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected"); // fleet rules, then 追3's
        QTest::newRow("defaults") << QStringList{} << QByteArray()
                                  << "off off 10 10 60 | off off 10";
        QTest::newRow("fleet and robot")
            << QStringList{}
            << QByteArray("[server]\nhost=h\n[alerts]\nbalance_floor=-5\nlosing_streak=7\n"
                          "writer_quiet_minutes=off\n[alerts:追3]\nbalance_floor=off\n"
                          "robot_quiet_minutes=3")
            << "-5 7 10 off 60 | off 7 3";
        QTest::newRow("with --sqlite")
            << QStringList{"--sqlite", "x.db"} << QByteArray("[alerts]\noutage_seconds=5")
            << "off off 10 10 5 | off off 10";
    }
    void alertRules()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        Site site;
        const CommandLine result =
            site.run(args, {}, file.isNull() ? QByteArrayList{} : QByteArrayList{kConf, file});
        QCOMPARE(result.standardError, QString());
        const auto text = [](const AlertRules::Limit& l) {
            return l ? QString::number(*l) : QStringLiteral("off");
        };
        QStringList fleet, robot;
        for (int i = 0; i < kAlertRuleCount; ++i)
            fleet << text(result.alerts.fleet[size_t(i)]);
        for (AlertRule r :
             {AlertRule::BalanceFloor, AlertRule::LosingStreak, AlertRule::RobotQuiet})
            robot << text(result.alerts.limit(r, QStringLiteral("追3")));
        QCOMPARE(fleet.join(u' ') + QStringLiteral(" | ") + robot.join(u' '), expected);
    }

    // A password that group or others can read is worth a warning, not a refusal.
    void readablePasswordWarns_data()
    {
        QTest::addColumn<int>("confMode"); // 0: no settings file
        QTest::addColumn<bool>("confHoldsPassword");
        QTest::addColumn<int>("passwordFileMode"); // 0: none
        QTest::addColumn<QByteArrayList>("warnedAbout");
        QTest::newRow("private file") << 0600 << true << 0 << QByteArrayList{};
        QTest::newRow("others can read") << 0604 << true << 0 << QByteArrayList{kConf};
        QTest::newRow("group can read") << 0640 << true << 0 << QByteArrayList{kConf};
        QTest::newRow("no password in it") << 0644 << false << 0 << QByteArrayList{};
        QTest::newRow("password file") << 0 << false << 0644 << QByteArrayList{"pw"};
        QTest::newRow("both") << 0644 << true << 0640 << QByteArrayList{kConf, "pw"};
    }
    void readablePasswordWarns()
    {
        QFETCH(int, confMode);
        QFETCH(bool, confHoldsPassword);
        QFETCH(int, passwordFileMode);
        QFETCH(QByteArrayList, warnedAbout);
        Site site;
        if (confMode)
            site.write(QString::fromUtf8(kConf),
                       confHoldsPassword ? "[server]\npassword=s3cr1\n" : "[server]\nuser=u\n",
                       confMode);
        QStringList variables;
        if (passwordFileMode) {
            site.write(QStringLiteral("pw"), "s3cr2", passwordFileMode);
            variables << QStringLiteral("TALLYVANE_PASSWORD_FILE=DIR/pw");
        }
        const CommandLine result = site.run({}, variables);
        QCOMPARE(result.action, CommandLine::Action::Run);
        const QStringList lines = result.standardError.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), warnedAbout.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString path = site.dir.filePath(QString::fromUtf8(warnedAbout[i]));
            QCOMPARE(lines[i], QStringLiteral("tallyvane: warning: %1 holds the password but "
                                              "group or others can read it (chmod 600 %1)")
                                   .arg(path));
        }
        QVERIFY(!result.standardError.contains(kSecret));
    }
};

TV_REGISTER_TEST(TestSiteSettings);
#include "tst_sitesettings.moc"
