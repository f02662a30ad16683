#include "DateTime.h"
#include "MqttBroker.h"
#include "MqttMessages.h"
#include "MqttPublisher.h"
#include "MqttSettings.h"
#include "TestMain.h"
#include "Version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double Minute(int minute) {
    return DateTime::Encode(2026, 12, 8, 14, 30) + minute / 1440.0;
}

PublishedMinute Record(int minute, int cpm,
                       double dose = std::numeric_limits<double>::quiet_NaN()) {
    return {{Minute(minute), cpm, dose}};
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
        publisher->SetCounter(CounterState::Connected);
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

    void minuteJson_data() {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("dose");
        QTest::addColumn<double>("today");
        QTest::addColumn<QByteArray>("json");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("no dose yet") << Minute(0) << nan << nan
                                     << QByteArray(R"({"time":"2026-12-08T14:30:00+09:00",)"
                                                   R"("cpm":35,"usv_h":null,"usv_today":null})");
        QTest::newRow("dose as the file")
            << Minute(1) << 0.0553 << 0.053562
            << QByteArray(R"({"time":"2026-12-08T14:31:00+09:00",)"
                          R"("cpm":35,"usv_h":0.0553,"usv_today":0.053562})");
        QTest::newRow("tiny dose") << Minute(2) << 5e-5 << 1.2
                                   << QByteArray(R"({"time":"2026-12-08T14:32:00+09:00",)"
                                                 R"("cpm":35,"usv_h":5E-5,"usv_today":1.200000})");
        QTest::newRow("infinite") << Minute(3) << infinity << infinity
                                  << QByteArray(R"({"time":"2026-12-08T14:33:00+09:00",)"
                                                R"("cpm":35,"usv_h":null,"usv_today":null})");
        QTest::newRow("nothing today yet")
            << Minute(4) << nan << 0.0
            << QByteArray(R"({"time":"2026-12-08T14:34:00+09:00",)"
                          R"("cpm":35,"usv_h":null,"usv_today":0.000000})");
        QTest::newRow("negative zero")
            << Minute(5) << nan << -0.0
            << QByteArray(R"({"time":"2026-12-08T14:35:00+09:00",)"
                          R"("cpm":35,"usv_h":null,"usv_today":0.000000})");
        QTest::newRow("six decimals, rounded")
            << Minute(6) << nan << 123.4567891
            << QByteArray(R"({"time":"2026-12-08T14:36:00+09:00",)"
                          R"("cpm":35,"usv_h":null,"usv_today":123.456789})");
    }
    void minuteJson() {
        QFETCH(double, time);
        QFETCH(double, dose);
        QFETCH(double, today);
        const QByteArray json = MinuteJson({time, 35, dose}, today);
        QTEST(json, "json");
        QJsonParseError error;
        QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    // Each entity's config as Home Assistant reads it, field by field. An empty expected text
    // or -1 says the field is absent.
    void discoveryConfigs_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stateTopic");
        QTest::addColumn<QString>("valueTemplate");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("stateClass");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("expireAfter");
        QTest::addColumn<QString>("deviceClass");
        QTest::addColumn<QString>("entityCategory");
        QTest::addColumn<QString>("payloadOn");
        QTest::addColumn<QString>("icon");
        const QString mu = QString::fromUtf16(u"\u03bc");
        const QString icon = QStringLiteral("mdi:radioactive");
        QTest::newRow("cpm") << "homeassistant/sensor/solamine_test1/cpm/config"
                             << "sensor.solamine_test1_cpm"
                             << "CPM"
                             << "solamine/test1/state"
                             << "{{ value_json.cpm }}"
                             << "CPM"
                             << "measurement" << 0 << 180 << ""
                             << ""
                             << "" << icon;
        QTest::newRow("dose rate") << "homeassistant/sensor/solamine_test1/dose_rate/config"
                                   << "sensor.solamine_test1_dose_rate"
                                   << "Dose rate"
                                   << "solamine/test1/state"
                                   << "{{ value_json.usv_h }}" << mu + "Sv/h"
                                   << "measurement" << 3 << 180 << ""
                                   << ""
                                   << "" << icon;
        QTest::newRow("dose today") << "homeassistant/sensor/solamine_test1/dose_today/config"
                                    << "sensor.solamine_test1_dose_today"
                                    << "Dose today"
                                    << "solamine/test1/state"
                                    << "{{ value_json.usv_today }}" << mu + "Sv"
                                    << "total_increasing" << 3 << 180 << ""
                                    << ""
                                    << "" << icon;
        QTest::newRow("counter") << "homeassistant/binary_sensor/solamine_test1/counter/config"
                                 << "binary_sensor.solamine_test1_counter"
                                 << "Counter connected"
                                 << "solamine/test1/counter"
                                 << ""
                                 << ""
                                 << "" << -1 << -1 << "connectivity"
                                 << "diagnostic"
                                 << "ON"
                                 << "";
        QTest::newRow("alarm") << "homeassistant/binary_sensor/solamine_test1/alarm/config"
                               << "binary_sensor.solamine_test1_alarm"
                               << "Dose alarm"
                               << "solamine/test1/alarm"
                               << ""
                               << ""
                               << "" << -1 << -1 << "safety"
                               << ""
                               << "ON" << icon;
    }
    void discoveryConfigs() {
        QFETCH(QString, topic);
        QFETCH(QString, entity);
        MqttSettings settings = Station(1883);
        settings.Alarm = true;
        const std::vector<MqttMessage> messages = DiscoveryMessages(settings);
        const auto found = std::find_if(messages.begin(), messages.end(),
                                        [&](const MqttMessage& m) { return m.Topic == topic; });
        QVERIFY(found != messages.end());
        QVERIFY(found->Retain);
        QJsonParseError error;
        const QJsonObject config = QJsonDocument::fromJson(found->Payload, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QString object = topic.section('/', 3, 3);
        QCOMPARE(config.value("unique_id").toString(), "solamine_test1_" + object);
        QCOMPARE(config.value("default_entity_id").toString(), entity);
        QVERIFY(!config.contains("object_id"));
        QTEST(config.value("name").toString(), "name");
        QVERIFY(!config.value("name").toString().contains("solamine"));
        QTEST(config.value("state_topic").toString(), "stateTopic");
        QTEST(config.value("value_template").toString(), "valueTemplate");
        QTEST(config.value("unit_of_measurement").toString(), "unit");
        QTEST(config.value("state_class").toString(), "stateClass");
        QTEST(config.value("suggested_display_precision").toInt(-1), "precision");
        QTEST(config.value("expire_after").toInt(-1), "expireAfter");
        QTEST(config.value("device_class").toString(), "deviceClass");
        QTEST(config.value("entity_category").toString(), "entityCategory");
        QTEST(config.value("payload_on").toString(), "payloadOn");
        QCOMPARE(config.value("payload_off").toString(),
                 config.contains("payload_on") ? QString("OFF") : QString());
        QTEST(config.value("icon").toString(), "icon");
        QCOMPARE(config.value("availability_topic").toString(),
                 QString("solamine/test1/availability"));
        const QJsonObject device = config.value("device").toObject();
        QCOMPARE(device.value("identifiers").toArray(), QJsonArray{"solamine_test1"});
        QCOMPARE(device.value("name").toString(), QString("solamine test1"));
        QCOMPARE(device.value("manufacturer").toString(), QString("solamine"));
        QCOMPARE(device.value("model").toString(), QString("USB radiation counter"));
        QCOMPARE(device.value("sw_version").toString(), QString(kProgramVersion));
        const QJsonObject origin = config.value("origin").toObject();
        QCOMPARE(origin.value("name").toString(), QString("solamine"));
        QCOMPARE(origin.value("sw_version").toString(), QString(kProgramVersion));
        QVERIFY(!origin.contains("support_url"));
    }

    // The whole set: five configs, all retained, no object_id, and the units' mu as U+03BC in
    // the bytes Home Assistant gets.
    void discoveryMessages() {
        MqttSettings settings = Station(1883);
        settings.Alarm = true;
        const std::vector<MqttMessage> messages = DiscoveryMessages(settings);
        QCOMPARE(messages.size(), size_t(5));
        int units = 0;
        for (const MqttMessage& m : messages) {
            QVERIFY(m.Retain);
            QVERIFY(m.Topic.endsWith("/config"));
            QVERIFY2(!m.Payload.contains("object_id"), m.Payload.constData());
            QVERIFY2(!m.Payload.contains("\xc2\xb5"), m.Payload.constData());  // U+00B5
            if (m.Payload.contains("\xce\xbcSv")) {                            // U+03BC
                ++units;
            }
        }
        QCOMPARE(units, 2);
        QVERIFY(messages[1].Payload.contains("\"unit_of_measurement\":\"\xce\xbcSv/h\""));
        QVERIFY(messages[2].Payload.contains("\"unit_of_measurement\":\"\xce\xbcSv\""));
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
                 QByteArray(R"({"time":"2026-12-08T14:31:00+09:00","cpm":40,"usv_h":0.0632,)"
                            R"("usv_today":null})"));
        QCOMPARE(late.On("solamine/test1/minutes").size(), size_t(0));  // not retained
        QCOMPARE(late.On("solamine/test1/availability").at(0).Payload, QByteArray("online"));
        QCOMPARE(late.On("solamine/test1/alarm").at(0).Payload, QByteArray("ON"));
        const auto dose = late.On("homeassistant/sensor/solamine_test1/dose_rate/config");
        QCOMPARE(dose.size(), size_t(1));
        QVERIFY(dose[0].Retained);
        const QJsonObject config = QJsonDocument::fromJson(dose[0].Payload).object();
        QCOMPARE(config.value("unit_of_measurement").toString(), QString::fromUtf16(u"\u03bcSv/h"));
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

    // Minutes logged while the broker is away arrive on "minutes" in order once it is back;
    // "state" gets only the newest. A minute may come twice in a row after a lost
    // acknowledgement, never out of order.
    void brokerAwayThenBack() {
        MqttSubscriber subscriber(broker_.Port(), "solamine/test1/#", "keeper");
        QTRY_VERIFY(subscriber.Subscribed());
        Rig rig(Station(broker_.Port()));
        QTRY_COMPARE(rig.publisher->CurrentState(), MqttPublisher::State::Connected);
        rig.publisher->Publish(Record(0, 30));
        rig.publisher->Publish(Record(1, 31));
        QTRY_COMPARE(rig.publisher->Published(), 2);
        QTRY_COMPARE(Times(subscriber.On("solamine/test1/minutes")).size(), 2);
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
        QTRY_VERIFY(Times(subscriber.On("solamine/test1/minutes")).endsWith(expected.last()));
        QStringList times = Times(subscriber.On("solamine/test1/minutes"));
        QVERIFY2(std::is_sorted(times.begin(), times.end()), qPrintable(times.join(' ')));
        times.removeDuplicates();
        QCOMPARE(times, expected);
        QTRY_VERIFY(Times(subscriber.On("solamine/test1/state")).endsWith(expected.last()));
        const QStringList states = Times(subscriber.On("solamine/test1/state"));
        QVERIFY2(!states.contains(expected[2]) && !states.contains(expected[3]),
                 qPrintable(states.join(' ')));
    }

    // A broker restarted without persistence forgets the retained configs; Home Assistant
    // announcing itself on its status topic gets them again. An alarm taken away takes its
    // entity with it: its config goes out empty.
    void configsAgainForHomeAssistant() {
        MqttBroker forgetful(false);
        QVERIFY(forgetful.Ok() && forgetful.Start());
        MqttSettings settings = Station(forgetful.Port());
        settings.Alarm = true;
        Rig rig(settings);
        QTRY_COMPARE(rig.publisher->CurrentState(), MqttPublisher::State::Connected);
        rig.publisher->Publish(Record(0, 30));
        forgetful.Stop();
        QVERIFY(forgetful.Start());
        MqttSubscriber home(forgetful.Port(), "#");
        QTRY_VERIFY(home.Subscribed());
        QTRY_COMPARE(rig.publisher->CurrentState(), MqttPublisher::State::Connected);
        const QString cpm = "homeassistant/sensor/solamine_test1/cpm/config";
        QTRY_VERIFY(!home.On(cpm).empty());
        const size_t before = home.On(cpm).size();
        home.Publish("homeassistant/status", "online");
        QTRY_COMPARE(home.On(cpm).size(), before + 1);
        QCOMPARE(home.On(cpm).back().Retained, false);  // live to a subscriber already there
        for (const char* topic : {"solamine/test1/state", "solamine/test1/availability",
                                  "solamine/test1/counter", "solamine/test1/alarm"}) {
            QTRY_VERIFY2(!home.On(topic).empty(), topic);
        }
        QCOMPARE(home.On("solamine/test1/counter").back().Payload, QByteArray("ON"));

        const QString alarm = "homeassistant/binary_sensor/solamine_test1/alarm/config";
        rig.publisher->SetAlarmTopic(false);
        QTRY_VERIFY(home.On(alarm).back().Payload.isEmpty());
        MqttSubscriber late(forgetful.Port(), alarm);
        QTRY_VERIFY(late.Subscribed());
        QTest::qWait(200);
        QVERIFY(late.Messages().empty());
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
