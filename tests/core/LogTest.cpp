#include "core/Log.h"

#include <QRegularExpression>

#include "core/AppInfo.h"
#include "core/TestHelpers.h"

using namespace PCLUtility;
using testing::Not;

namespace {

TEST(Masking, HidesSecretsAndKeepsTheRest) {
    const std::pair<QString, QString> cases[] = {
        {"GET rtsp://admin:SECRET@10.0.0.2:554/main failed", "GET rtsp://***@10.0.0.2:554/main failed"},
        {"rtsp://admin:SE/CR@E T@cam/main", "rtsp://***@cam/main"},
        {"rtsp://admin:1234@cam/a and http://SECRET@cam/b", "rtsp://***@cam/a and http://***@cam/b"},
        {"rtsp://admin:12#SECRET@cam/a", "rtsp://***@cam/a"},
        {"Address: admin:SECRET@10.0.0.2:80", "Address: ***@10.0.0.2:80"},
        {"http://cam/a.cgi?user=u&pwd=SECRET&n=1", "http://cam/a.cgi?user=u&pwd=***&n=1"},
        {"http://cam/a?loginuse=u&loginpas=SECRET b?p=SECRET", "http://cam/a?loginuse=u&loginpas=*** b?p=***"},
        {"rtsp://cam/user=u_password=SECRET_channel=1.sdp", "rtsp://cam/user=u_password=***"},
        {"CSeq: 2\r\nAuthorization: Basic SECRET==\r\nAccept: x", "CSeq: 2\r\nAuthorization: Basic ***\r\nAccept: x"},
        {"Request header: \r\nDigest username=\"u\", response=\"SECRET\"", "Request header: \r\nDigest ***"},
        {"Request header: \r\nBasic SECRET==", "Request header: \r\nBasic ***"},
        {"<s:Password Type=\"d\">SEC\nRET</s:Password><N>1</N>", "<s:Password Type=\"d\">***</s:Password><N>1</N>"},
        {"<tt:PSK><tt:Key><![CDATA[SECRET]]></tt:Key></tt:PSK>", "<tt:PSK>***</tt:PSK>"},
        {"<Password/><Passphrase>SECR", "<Password/><Passphrase>***"},
        {R"(<User password="SEC RET" name="u"/>)", R"(<User password=*** name="u"/>)"},
        {R"({"sPassword": "SEC\"RET", "sName": "Hall"})", R"({"sPassword": "***", "sName": "Hall"})"},
        {R"({"tt:Password":{"@Type":"d","#text":"SEC}RET"},"a":1})", R"({"tt:Password":"***","a":1})"},
        {R"({\"sPassword\":\"SECRET\",\"a\":1})", R"({\"sPassword\":\"***\",\"a\":1})"},
        {"Password: SECRET\r\nNext", "Password: ***\r\nNext"},
    };
    for (const auto& [sText, sMasked] : cases) {
        EXPECT_EQ(MaskSecrets(sText), sMasked);
        EXPECT_EQ(MaskSecrets(sMasked), sMasked);
    }

    for (const QString sHarmless :
         {"http://cam:8080/users/a@b", "http://[fe80::1]:80/x help@example.org", "12:30:45 Key: sRecordingKey",
          "<Profile token=\"main\"><KeyFrame>1</KeyFrame></Profile>", "WWW-Authenticate: Digest realm=\"r\"",
          "Basic authentication is used", "Unhandled authorization scheme: NTLM"}) {
        EXPECT_EQ(MaskSecrets(sHarmless), sHarmless);
    }
}

TEST(Masking, CopesWithBrokenAndHugeTexts) {
    EXPECT_THAT(MaskSecrets("rtsp://u:SECRET@cam " + QString(QChar(0xD83D))), Not(Holds("SECRET")));
    for (const QString sFiller : {"a", "<", "\"", "://a:", "<Key", "\"key\":{", "x@"}) {
        EXPECT_THAT(MaskSecrets(sFiller.repeated(50'000) + "\n?password=SECRET").right(50), Not(Holds("SECRET")));
    }
    EXPECT_EQ(MaskSecrets("<Key>" + QString(500'000, 'x') + "</Key>").size(), 14);
}

TEST(Log, WritesOnlyWhileItIsOn) {
    StartLogging();
    const QString sStart = "Debugging Log.\r\n" + Utility::GetAppNameVer() + NL;
    EXPECT_EQ(GetLog(), sStart);

    AddLog("one");
    StopLogging();
    AddLog("two");
    AddLogEx(std::runtime_error("three"));
    const QRegularExpression entry(R"(\A\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}:\r\none\r\n\r\n\z)");
    EXPECT_THAT(GetLog().mid(sStart.size()), Holds(entry));
}

TEST(Log, KeepsItsEndOncePastTheLimit) {
    const auto sizeAfterAnEntry = [](qsizetype size) {
        DebugLogger log(QString(size - 18, 'h'));
        EXPECT_EQ(log.Text().size(), size);
        log.AddLog("");
        return log.Text().size() - 30;
    };
    EXPECT_EQ(sizeAfterAnEntry(200'000), 200'000);
    EXPECT_EQ(sizeAfterAnEntry(200'001), 150'000);
}

TEST(Log, AFailureNamesItsKindItsOriginAndItsCauses) {
    const Error middle(ErrorKind::Reset, "middle", std::make_exception_ptr(std::runtime_error("root")));
    AddLogEx(Error(ErrorKind::TimedOut, "outer", std::make_exception_ptr(middle)));
    EXPECT_THAT(GetLog(),
                Holds(QRegularExpression(
                    "outer\r\nError.TimedOut\r\n   at .*LogTest.cpp:line \\d+\r\nInnerException:\r\nmiddle\r\n"
                    "   at .*\nInnerException:\r\nroot\r\n")));
}

TEST(Log, ACauseThatIsNoExceptionGivesTheFailureOfTheTraceWithItsMessage) {
    const Error failure(ErrorKind::Other, "outer", std::make_exception_ptr(42));
    EXPECT_EQ(RetrieveStackTrace(failure),
              "Retrieving stack trace failed with error: the cause is of an unknown type, int");
}

TEST(DebugLogger, CapsCountedEntriesAcrossThreads) {
    DebugLogger log("Header");
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([&] {
                for (int j = 0; j < 50; ++j) log.AddLog("often", 3);
            });
        }
    }
    log.AddLog("alone", 0);
    log.AddLog("alone", 0);
    EXPECT_EQ(log.Text().count("often"), 3);
    EXPECT_TRUE(log.GetLog().endsWith("Log Message Counts:\r\n\r\n3: often\r\n1: alone\r\n"));
}

TEST(DebugLogger, CountsAnEntryThatKeepsComing) {
    DebugLogger log("Header");
    log.AddLog("Connected to 10.0.0.1");
    for (int i = 0; i < 100'000; ++i) {
        log.AddLog(QString("Cleared garbage characters: %1").arg(3001 + i % 7));
        if (i % 1000 == 0) log.AddLog("Reading");  // other entries do not break the count
    }
    log.AddLogEx(Error(ErrorKind::Reset, "Broken off"));
    log.AddLogEx(Error(ErrorKind::Reset, "Broken off"));
    const QString sText = log.Text();
    EXPECT_LT(sText.size(), 2000);
    EXPECT_THAT(sText, Holds("Connected to 10.0.0.1"));
    EXPECT_THAT(sText, Holds(QRegularExpression("Cleared garbage characters: 3006\\r\\n\\r\\n\\(99994 more like this "
                                                "until [-0-9 :.]+, the last: Cleared garbage characters: 3005\\)")));
    EXPECT_THAT(sText, Holds("Reading\r\n\r\n(94 more like this until "));
    EXPECT_EQ(sText.count("Broken off"), 2);
    EXPECT_EQ(sText.count("Cleared garbage characters: "), 7);
    EXPECT_EQ(log.GetLog().count("99994 more like this"), 1);
}

TEST(DebugLogger, LongEntriesThatRepeatKeepTheLogWithinItsBound) {
    DebugLogger log("Header");
    for (int i = 0; i < 1000; ++i) log.AddLog(QString(QChar('a' + i % 8)).repeated(30'000));
    EXPECT_LT(log.Text().size(), 260'000);
    EXPECT_LT(log.GetLog().size(), 260'000);
}

TEST(DebugLogger, KeepsEntriesThatDifferInAnAddressApart) {
    DebugLogger log("Header");
    for (int i = 1; i <= 12; ++i) {
        log.AddLog(QString("Failed to get HTTPStream for: http://10.0.0.%1/snapshot.jpg").arg(i));
        log.AddLog(QString("Opening rtsp://10.0.0.1/ch%1").arg(i));
    }
    const QString sText = log.Text();
    for (int i = 1; i <= 12; ++i) {
        EXPECT_THAT(sText, Holds(QString("http://10.0.0.%1/snapshot.jpg\r\n").arg(i)));
        EXPECT_THAT(sText, Holds(QString("rtsp://10.0.0.1/ch%1\r\n").arg(i)));
    }
    EXPECT_THAT(sText, Not(Holds("more like this")));
}

TEST(SimpleLogger, StampsEntriesOnRequest) {
    SimpleLogger plain("Title");
    plain.AddLog("entry");
    EXPECT_EQ(plain.GetLog(), "Title\r\nentry\r\n");
    EXPECT_THAT(SimpleLogger("Title", true).GetLog(),
                Holds(QRegularExpression("^.+\\d:\\d\\d:\\d\\d.*\r\n\tTitle\r\n")));
}

}  // namespace
