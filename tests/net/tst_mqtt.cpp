#include "DateTime.h"
#include "MqttBroker.h"
#include "MqttMessages.h"
#include "MqttPublisher.h"
#include "MqttSettings.h"
#include "TestMain.h"
#include "Version.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cstdlib>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double Minute(int minute) {
    return DateTime::Encode(2026, 12, 8, 14, 30) + minute / 1440.0;
}

LogRecord Record(int minute, int cpm, double dose = std::numeric_limits<double>::quiet_NaN()) {
    return {Minute(minute), cpm, dose};
}

MqttSettings Station(int port) {
    MqttSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = port;
    settings.User = QString::fromLatin1(MqttBroker::kUser);
    settings.Password = QString::fromLatin1(MqttBroker::kPassword);
    settings.StationId = QStringLiteral("test1");
    settings.SoftwareVersion = QLatin1String(kProgramVersion);
    return settings;
}

// Short pauses, so a test waits milliseconds where a station waits seconds.
MqttPublisher::Timing Quick() {
    MqttPublisher::Timing timing;
    timing.FirstRetryMs = 50;
    timing.LastRetryMs = 400;
    timing.ConnectTimeoutMs = 3000;
    return timing;
}

struct Rig {
    std::vector<MqttEvent> notes;
    std::unique_ptr<MqttPublisher> publisher;

    explicit Rig(const MqttSettings& settings) {
        publisher = std::make_unique<MqttPublisher>(
            settings, [this](const MqttEvent& event) { notes.push_back(event); });
        publisher->SetTiming(Quick());
        publisher->Start();
    }
    std::vector<MqttEvent> Of(MqttEvent::Kind kind) const {
        std::vector<MqttEvent> found;
        std::copy_if(notes.begin(), notes.end(), std::back_inserter(found),
                     [kind](const MqttEvent& event) { return event.What == kind; });
        return found;
    }
};

// The times of the states that came live, not those kept by the broker from before.
QStringList Times(const std::vector<ReceivedMessage>& messages) {
    QStringList times;
    for (const ReceivedMessage& m : messages) {
        if (!m.Retained) {
            times << QJsonDocument::fromJson(m.Payload).object().value("time").toString();
        }
    }
    return times;
}

}  // namespace

class MqttTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The offsets below are Japan's, whatever the machine's zone.
        qputenv("TZ", "Asia/Tokyo");
        tzset();
        QVERIFY(broker_.Ok());
        QVERIFY(broker_.Start());
    }

    void brokerUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("user");
        QTest::newRow("plain") << "mqtt://broker.lan" << true << "broker.lan" << 1883 << false
                               << "";
        QTest::newRow("tls default port")
            << "mqtts://station@broker.lan" << true << "broker.lan" << 8883 << true << "station";
        QTest::newRow("port") << "mqtt://10.0.0.2:1884" << true << "10.0.0.2" << 1884 << false
                              << "";
        QTest::newRow("ipv6") << "mqtt://[::1]:1885" << true << "::1" << 1885 << false << "";
        QTest::newRow("password") << "mqtt://u:secret@broker.lan" << false << "" << 0 << false
                                  << "";
        QTest::newRow("other scheme") << "http://broker.lan" << false << "" << 0 << false << "";
        QTest::newRow("no host") << "mqtt://" << false << "" << 0 << false << "";
        QTest::newRow("path") << "mqtt://broker.lan/x" << false << "" << 0 << false << "";
        QTest::newRow("bad port") << "mqtt://broker.lan:99999" << false << "" << 0 << false << "";
    }
    void brokerUrls() {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        MqttSettings settings;
        QString error;
        QCOMPARE(ParseBrokerUrl(url, settings, &error), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            QVERIFY(!error.contains("secret"));
            return;
        }
        QTEST(settings.Host, "host");
        QTEST(settings.Port, "port");
        QTEST(settings.Tls, "tls");
        QTEST(settings.User, "user");
        MqttSettings again;
        QVERIFY(ParseBrokerUrl(BrokerUrl(settings), again, &error));
        QCOMPARE(again.Port, settings.Port);
    }

    void stationIds() {
        QCOMPARE(StationIdFrom("Kitchen-Pi.local"), QString("kitchen-pilocal"));
        QCOMPARE(StationIdFrom("ÄÖ"), QString("station"));
        QVERIFY(IsValidStationId(StationIdFrom(QString(100, u'a'))));
        QVERIFY(!IsValidStationId("a/b"));
        QVERIFY(!IsValidStationId("+"));
    }

    void stateJson_data() {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("dose");
        QTest::addColumn<QByteArray>("json");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("no dose yet")
            << Minute(0) << nan
            << QByteArray(R"({"time":"2026-12-08T14:30:00+09:00","cpm":35,"usv_h":null})");
        QTest::newRow("dose as the file")
            << Minute(1) << 0.0553
            << QByteArray(R"({"time":"2026-12-08T14:31:00+09:00","cpm":35,"usv_h":0.0553})");
        QTest::newRow("tiny dose")
            << Minute(2) << 5e-5
            << QByteArray(R"({"time":"2026-12-08T14:32:00+09:00","cpm":35,"usv_h":5E-5})");
        QTest::newRow("infinite")
            << Minute(3) << std::numeric_limits<double>::infinity()
            << QByteArray(R"({"time":"2026-12-08T14:33:00+09:00","cpm":35,"usv_h":null})");
    }
    void stateJson() {
        QFETCH(double, time);
        QFETCH(double, dose);
        const QByteArray json = StateJson({time, 35, dose});
        QTEST(json, "json");
        QJsonParseError error;
        QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    // Configs and one state a minute arrive; a late subscriber finds them retained.
    void discoveryAndStates() {
        MqttSettings settings = Station(broker_.Port());
        settings.Alarm = true;
        MqttSubscriber live(broker_.Port());
        QTRY_VERIFY(live.Subscribed());
        Rig rig(settings);
        QTRY_COMPARE(rig.publisher->CurrentState(), MqttPublisher::State::Connected);
        rig.publisher->Publish(Record(0, 30));
        rig.publisher->Publish(Record(1, 40, 0.0632));
        rig.publisher->SetAlarm(true);
        QTRY_COMPARE(live.On("solamine/test1/state").size(), size_t(2));
        QCOMPARE(Times(live.On("solamine/test1/state")),
                 QStringList({"2026-12-08T14:30:00+09:00", "2026-12-08T14:31:00+09:00"}));
        QTRY_COMPARE(rig.publisher->Waiting(), 0);

        MqttSubscriber late(broker_.Port());
        QTRY_VERIFY(late.On("homeassistant/binary_sensor/solamine_test1/alarm/config").size() ==
                        1 &&
                    late.On("solamine/test1/alarm").size() == 1);
        const auto state = late.On("solamine/test1/state");
        QCOMPARE(state.size(), size_t(1));
        QVERIFY(state[0].Retained);
        QCOMPARE(state[0].Payload,
                 QByteArray(R"({"time":"2026-12-08T14:31:00+09:00","cpm":40,"usv_h":0.0632})"));
        QCOMPARE(late.On("solamine/test1/availability").at(0).Payload, QByteArray("online"));
        QCOMPARE(late.On("solamine/test1/alarm").at(0).Payload, QByteArray("ON"));
        const auto dose = late.On("homeassistant/sensor/solamine_test1/dose_rate/config");
        QCOMPARE(dose.size(), size_t(1));
        QVERIFY(dose[0].Retained);
        const QJsonObject config = QJsonDocument::fromJson(dose[0].Payload).object();
        QCOMPARE(config.value("unit_of_measurement").toString(), QString("µSv/h"));
        QCOMPARE(config.value("state_class").toString(), QString("measurement"));
        QCOMPARE(config.value("unique_id").toString(), QString("solamine_test1_dose_rate"));
        QCOMPARE(config.value("availability_topic").toString(),
                 QString("solamine/test1/availability"));
        QCOMPARE(config["device"]["identifiers"][0].toString(), QString("solamine_test1"));
        const QJsonObject alarm =
            QJsonDocument::fromJson(
                late.On("homeassistant/binary_sensor/solamine_test1/alarm/config")[0].Payload)
                .object();
        QCOMPARE(alarm.value("device_class").toString(), QString("safety"));

        QCOMPARE(rig.publisher->Stop(1500), 0);
        QTRY_COMPARE(late.On("solamine/test1/availability").back().Payload, QByteArray("offline"));
    }

    // Minutes logged while the broker is away arrive in order once it is back. A minute may
    // come twice in a row after a lost acknowledgement, never out of order.
    void brokerAwayThenBack() {
        MqttSubscriber subscriber(broker_.Port(), "solamine/test1/state", "keeper");
        QTRY_VERIFY(subscriber.Subscribed());
        Rig rig(Station(broker_.Port()));
        QTRY_COMPARE(rig.publisher->CurrentState(), MqttPublisher::State::Connected);
        rig.publisher->Publish(Record(0, 30));
        rig.publisher->Publish(Record(1, 31));
        QTRY_COMPARE(rig.publisher->Published(), 2);
        QTRY_COMPARE(Times(subscriber.On("solamine/test1/state")).size(), 2);
        // The subscriber's own acknowledgements reach the broker before it stops, so the
        // broker has nothing of its own to deliver again.
        subscriber.Pause();

        broker_.Stop();
        QTRY_COMPARE(rig.publisher->CurrentState(), MqttPublisher::State::Waiting);
        for (int minute = 2; minute < 5; ++minute) {
            rig.publisher->Publish(Record(minute, 30 + minute));
        }
        QCOMPARE(rig.publisher->Waiting(), 3);
        QCOMPARE(rig.Of(MqttEvent::Kind::Lost).size(), size_t(1));
        QVERIFY(broker_.Start());
        subscriber.Resume();
        rig.publisher->Publish(Record(5, 35));
        QTRY_COMPARE(rig.publisher->Waiting(), 0);

        QStringList expected;
        for (int minute = 0; minute < 6; ++minute) {
            expected << IsoTimeText(Minute(minute));
        }
        QTRY_VERIFY(Times(subscriber.On("solamine/test1/state")).endsWith(expected.last()));
        QStringList times = Times(subscriber.On("solamine/test1/state"));
        QVERIFY2(std::is_sorted(times.begin(), times.end()), qPrintable(times.join(' ')));
        times.removeDuplicates();
        QCOMPARE(times, expected);
    }

    // Each outcome of connecting has its line; after a failure the station keeps trying.
    void connectionsSayWhat_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<MqttEvent::Kind>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("right CA and host") << 0 << MqttEvent::Kind::Connected << "";
        QTest::newRow("wrong password")
            << 1 << MqttEvent::Kind::Refused << "Connection Refused: not authorised";
        // OpenSSL's reason, not just that TLS failed.
        QTest::newRow("wrong CA") << 2 << MqttEvent::Kind::TlsFailed << "certificate verify failed";
        QTest::newRow("nothing listening")
            << 3 << MqttEvent::Kind::Unreachable << "Connection refused";
    }
    void connectionsSayWhat() {
        QFETCH(int, which);
        QFETCH(MqttEvent::Kind, kind);
        QFETCH(QString, reason);
        MqttSettings settings = Station(which == 3 ? FreeTcpPort() : broker_.Port());
        if (which == 0 || which == 2) {
            settings.Port = broker_.TlsPort();
            settings.Tls = true;
            settings.CaFile = which == 0 ? broker_.CaFile() : broker_.OtherCaFile();
        }
        if (which == 1) {
            settings.Password = "wrong";
        }
        Rig rig(settings);
        QTRY_VERIFY(!rig.Of(kind).empty());
        const MqttEvent event = rig.Of(kind).front();
        QCOMPARE(event.Host, settings.Host);
        QCOMPARE(event.Port, settings.Port);
        QVERIFY2(event.Reason.contains(reason), qPrintable(event.Reason));
        QCOMPARE(rig.publisher->CurrentState(),
                 which == 0 ? MqttPublisher::State::Connected : MqttPublisher::State::Waiting);
        QCOMPARE(event.NextTrySeconds, which == 0 ? 0 : 1);
        for (const MqttEvent& note : rig.notes) {
            QVERIFY(!note.Reason.contains(MqttBroker::kPassword));
        }
    }

    // Beyond seven days of minutes the oldest go, with a note, and the order holds.
    void queueKeepsSevenDays() {
        Rig rig(Station(FreeTcpPort()));
        for (int minute = 0; minute < MqttPublisher::kQueueLimit + 2; ++minute) {
            rig.publisher->Publish(Record(minute, minute % 100));
        }
        QCOMPARE(rig.publisher->Waiting(), MqttPublisher::kQueueLimit);
        const std::vector<MqttEvent> dropped = rig.Of(MqttEvent::Kind::Dropped);
        QCOMPARE(dropped.size(), size_t(2));
        QCOMPARE(dropped.back().Waiting, MqttPublisher::kQueueLimit);
        QCOMPARE(DateTime::MinuteText(dropped.back().DroppedTime), "26/12/08 14:31");
    }

private:
    MqttBroker broker_;
};

SOLAMINE_TEST(MqttTest)
#include "tst_mqtt.moc"
