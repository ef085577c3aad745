/*
 * Feeds response texts straight into ReadAnswer, without a device or a network, and checks the
 * result, the error text, the report and the verdict. Answered and VerdictOf wrap that call, and
 * StreamUri fixes its operation to GetStreamUri. Many cases start from one good answer, kGood,
 * which Spoilt damages in a single respect. The tests then separate damage that is repaired,
 * failures that get an explanation, refusals of the credentials, and failures that also produce a
 * report.
 */
#include "onvif/AllClients.h"
#include "onvif/Samples.h"
#include "onvif/soap/SoapAnswer.h"
#include "support/Wait.h"

using namespace onvif;
using testing::HasSubstr;

namespace {

// What one reading gave: the value, and the trouble met on the way. ErrorText gives an empty text
// where no error was recorded, so a test can compare it without first asking whether there was
// one.
template <typename T>
struct Outcome {
    T result{};
    Trouble trouble;

    QString ErrorText() const { return trouble.errorTexts.value(0, ""); }
};

template <typename T>
Outcome<T> Answered(const char* operation, const char* element, const QString& sResponse) {
    Outcome<T> outcome;
    // A failed reading may already have written part of the value. Resetting it lets the tests
    // rely on a default result after a failure.
    if (!ReadAnswer(sResponse, {QLatin1String(operation), QLatin1String(element)}, MutableRef::To(outcome.result),
                    outcome.trouble))
        outcome.result = T{};
    return outcome;
}

Outcome<Nullable<MediaUri>> StreamUri(const QString& sResponse) {
    return Answered<Nullable<MediaUri>>("GetStreamUri", "MediaUri", sResponse);
}

// The address holds a bare ampersand, while kGood carries it as &amp;, so a match shows that the
// text was unescaped exactly once. The brackets and colons of the IPv6 host must also come through
// the repairs unchanged.
const QString kAddress = "rtsp://[fe80::1]/live?a=1&b=2";
const QString kGood = Envelope(
    "<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>rtsp://[fe80::1]/live?a=1&amp;b=2</tt:Uri>"
    "<tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:GetStreamUriResponse>");
// The reason text spells out a StopResponse element in escaped form. It is only text, so a search
// that unescaped the answer first would take this fault for a successful Stop.
const QString kFault = Envelope(
    "<s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code><s:Reason><s:Text>&lt;StopResponse&gt;&lt;/StopResponse&gt;"
    "</s:Text></s:Reason></s:Fault>");

// Replaces each occurrence, so "tt:Uri" changes the opening and the closing tag, while "<tt:Uri"
// changes the opening one alone. The expectation guards against a pattern that kGood does not
// contain: the case would then quietly test the undamaged answer.
QString Spoilt(const QString& sBefore, const QString& sAfter) {
    EXPECT_TRUE(kGood.contains(sBefore)) << sBefore.toStdString();
    return QString(kGood).replace(sBefore, sAfter);
}

// Length matters to how an unreadable answer is explained. In the cases below a short page with
// "400 Bad Request" is only called null, while the same words followed by 300 dots get the message
// about the address.
QString Padded(const QString& sText) {
    return sText + QString(300, '.');
}

// The response element counts as success when it is self-closed, when it is an empty pair, and
// when it has a default namespace instead of a prefix and only a line break inside.
TEST(Answers, ACommandSucceedsHoweverItsResponseElementIsWritten) {
    for (const char* body : {"<tptz:StopResponse/>", "<tptz:StopResponse></tptz:StopResponse>",
                             "<StopResponse xmlns='http://www.onvif.org/ver20/ptz/wsdl'>\n</StopResponse>"})
        EXPECT_TRUE(Answered<bool>("Stop", "", Envelope(body)).result) << body;

    // NonStopResponse ends in the expected name, so comparing only the end of the name would
    // wrongly report success. Neither refusal leaves an error text; the false result is all the
    // caller gets.
    for (const QString& sResponse : {kFault, Envelope("<tptz:NonStopResponse/>")}) {
        const auto refused = Answered<bool>("Stop", "", sResponse);
        EXPECT_FALSE(refused.result);
        EXPECT_EQ(refused.ErrorText(), "");
    }
}

// The element is found at any depth and in document order: the nested token 007 wins over the
// later 2, and keeps its zeros because it is read as text. One minute past the epoch must equal 60
// seconds, and TRUE in capitals is a valid boolean.
TEST(Answers, SimpleResultsAreTheFirstElementOfTheirName) {
    EXPECT_EQ(Answered<DiscoveryMode>("X", "Mode", Envelope("<Mode>NonDiscoverable</Mode>")).result,
              DiscoveryMode::NonDiscoverable);
    EXPECT_EQ(Answered<QDateTime>("X", "Endpoint", Envelope("<Endpoint>1970-01-01T00:01:00Z</Endpoint>")).result,
              QDateTime::fromSecsSinceEpoch(60));
    EXPECT_EQ(Answered<QString>("X", "Token", Envelope("<R><Token>007</Token></R><Token>2</Token>")).result, "007");
    EXPECT_TRUE(Answered<bool>("X", "Enabled", Envelope("<Enabled>TRUE</Enabled>")).result);

    // A missing text comes back as a null string, not merely an empty one, and the error names the
    // method with its Async ending.
    const auto missing = Answered<QString>("SetPreset", "PresetToken", kFault);
    EXPECT_TRUE(missing.result.isNull());
    EXPECT_EQ(missing.ErrorText(), "xeResponseParameter is null for SetPresetAsync");
}

// H265 is read as MPEG4, and bDeviceSaidH265 keeps what the device really said. The token and the
// name also contain H265 and must stay, so the change may not be a replacement over the whole
// answer. The audio encoding AMR is read as AAC.
TEST(Answers, OnlyTheEncodingOfAnH265ProfileIsRelabelled) {
    const auto outcome = Answered<Nullable<GetProfilesResponse>>("GetProfiles", "GetProfilesResponse", Envelope(R"(
        <trt:GetProfilesResponse><trt:Profiles token="H265"><tt:Name>H265 main</tt:Name>
          <tt:VideoEncoderConfiguration token="v"><tt:Encoding>H265</tt:Encoding></tt:VideoEncoderConfiguration>
          <tt:AudioEncoderConfiguration token="a"><tt:Encoding>AMR</tt:Encoding></tt:AudioEncoderConfiguration>
        </trt:Profiles></trt:GetProfilesResponse>)"));
    ASSERT_EQ(outcome.result->Profiles.size(), 1u);
    const Profile& profile = outcome.result->Profiles[0];
    EXPECT_EQ(profile.token, "H265");
    EXPECT_EQ(profile.Name, "H265 main");
    EXPECT_EQ(profile.VideoEncoderConfiguration->Encoding, VideoEncoding::MPEG4);
    EXPECT_TRUE(profile.VideoEncoderConfiguration->bDeviceSaidH265);
    EXPECT_EQ(profile.AudioEncoderConfiguration->Encoding, AudioEncoding::AAC);

    // A device that really says MPEG4 leaves the flag unset, which is the only thing that tells
    // the two apart afterwards.
    EXPECT_FALSE(Answered<VideoEncoderConfiguration>("X", "C", Envelope("<C><Encoding>MPEG4</Encoding></C>"))
                     .result.bDeviceSaidH265);
}

// A repeated attribute makes XML ill-formed, so the parser needs a repair first. Rotation stands
// before the second OSD and SnapshotUri after it, which shows that neither side is lost. The name
// ProfileCapabilities contains the requested name Capabilities and must not be altered with it.
TEST(Answers, ARepeatedAttributeCostsNoOtherAndInnerNamesStay) {
    const auto outcome = Answered<Nullable<Capabilities1>>(
        "GetServiceCapabilities", "Capabilities",
        Envelope(R"(<trt:Capabilities OSD="true" Rotation="false" OSD="true" SnapshotUri="true">)"
                 R"(<trt:ProfileCapabilities MaximumNumberOfProfiles="8"/></trt:Capabilities>)"));
    EXPECT_EQ(outcome.result->OSD, true);
    EXPECT_EQ(outcome.result->Rotation, false);
    EXPECT_EQ(outcome.result->SnapshotUri, true);
    EXPECT_FALSE(outcome.result->EXICompression);
    EXPECT_EQ(outcome.result->ProfileCapabilities->MaximumNumberOfProfiles, 8);
}

TEST(Answers, KnownDefectsAreRepairedWithoutHarmToTheData) {
    // Each entry must read exactly as kGood does. For example, "P&#0;T&#x00;0S&#000;" has to lose
    // its three references to character zero and become PT0S again. The literal with \x06 is split
    // in two because a hexadecimal escape would otherwise swallow the 0 that follows.
    for (const QString& sResponse : {
             kGood,
             Spoilt("<trt:MediaUri>", R"(<trt:MediaUri xmlns:ns2="">)"),
             Spoilt("PT0S",
                    "PT\x06"
                    "0S"),
             Spoilt("PT0S", "PT&#1;0S&#xFFFF;"),
             Spoilt("PT0S", "P&#0;T&#x00;0S&#000;"),
             Spoilt("Response><", "Response<"),
             Spoilt("<trt:MediaUri>", R"(<trt:MediaUri a="1" a="2">)"),
             Spoilt("trt:", "trv:"),
             Spoilt("<trt:MediaUri>", R"(<trt:MediaUri nowhere:a="1">)"),
             Spoilt("</trt:MediaUri>", "<tt:Note>a & ü &b</tt:Note></trt:MediaUri>"),
             Spoilt("&amp;", "&"),
             Spoilt("<trt:MediaUri>", R"(<trt:MediaUri OSD="true"Rotation="false">)"),
             Spoilt("tt:Uri", "tt::Uri"),
             Spoilt("<tt:Uri", "<tt::Uri"),
             "HTTP/1.1 200 OK\r\nServer: camera\r\n\r\n" + kGood,
             Spoilt("<tt:Timeout>PT0S</tt:Timeout>", "<$xml>&lt;tt:Timeout&gt;PT0S&lt;/tt:Timeout&gt;</$xml>"),
             Spoilt("tt:Uri", "tt:tr2:Uri"),
             Spoilt("<tt:Uri", "<tt:tr2:Uri").replace("</tt:Uri", "</tr2:Uri"),
             Spoilt("encoding=", "encoding>"),
             kGood + QString(4, QChar(0)),
         }) {
        SCOPED_TRACE(sResponse.toStdString());
        const auto outcome = StreamUri(sResponse);
        EXPECT_EQ(outcome.ErrorText(), "");
        // An empty result becomes a default MediaUri, so a failed repair shows up as failed
        // comparisons instead of an access to a value that is not there.
        const MediaUri uri = outcome.result.value_or({});
        EXPECT_EQ(uri.Uri, kAddress);
        EXPECT_EQ(uri.Timeout, "PT0S");
    }

    // The zone text has bare angle brackets, which an XML parser takes for a tag. The answer is
    // still read, but the zone is not recovered: its value becomes "0".
    const auto time = Answered<Nullable<SystemDateTime>>(
        "GetSystemDateAndTime", "SystemDateAndTime",
        Envelope("<tds:SystemDateAndTime><tt:TimeZone><tt:TZ><+08>-8</tt:TZ></tt:TimeZone></tds:SystemDateAndTime>"));
    EXPECT_EQ(time.result->TimeZone->TZ, "0");
}

TEST(Answers, WhatCannotBeReadIsExplained) {
    const QString sSilent = "xeResponse is null for GetStreamUri";
    const QString sPage =
        "<!DOCTYPE html><html><head><meta charset=utf-8></head><body>" + Padded("Log in") + "</body></html>";
    // Where several phrases fit, one takes precedence: "ActionNotSupported 400 Bad Request" is
    // reported as an unsupported method, although "400 Bad Request" alone blames the address. The
    // place of a phrase counts too, as NotAuthorized gives one message in a stray closing tag and
    // another in plain text. The entries with %1 check that a placeholder inside the answer is
    // quoted as it came and not filled in.
    const std::pair<QString, QString> cases[] = {
        {Padded("RTSP/1.0 401 Unauthorized"), sSilent},
        {Spoilt("<tt:Uri", QString("<tt:U") + QChar(0) + "ri"), sSilent},
        {"<html>400 Bad Request</html>", sSilent},
        {Padded("Unexpected POST data"), "unexpected post data. method: GetStreamUri"},
        {Padded("TypeError: x"), "TypeError. method: GetStreamUri"},
        {kGood.chopped(40), "Unexpected end of file has occurred. method: GetStreamUri"},
        {Padded("ActionNotSupported 400 Bad Request"), "Unsupported ONVIF method: GetStreamUri"},
        {Spoilt("</tt:Uri>", "</ter:NotAuthorized>"), "Unauthorized error for GetStreamUri"},
        {Padded("400 Bad Request"), "Error:400 Bad Request. Please check the address."},
        {Padded("502 Bad Gateway"), "Connection timed out. Please check the address."},
        {Padded("403 Forbidden"), "Error:403 Forbidden. GetStreamUri"},
        {Spoilt("PT0S", "<408 Request Timeout>"), "408 Request Timeout for GetStreamUri"},
        {Padded("Error 404: Not Found"), "Error 404: Not Found for GetStreamUri"},
        {Spoilt("PT0S", "\x01"), "Invalid character in response for GetStreamUri"},
        {Spoilt("</tt:Uri>", "</tt:Url>"), "Tag mismatch in response for GetStreamUri"},
        {Padded("Not Found"), "Error for GetStreamUri"},
        {Padded("The proxy server received an invalid response from an upstream server"),
         "The proxy server received an invalid response from an upstream server"},
        {Padded("NotAuthorized"), "Not authorized. Pleas check the ONVIF user management of your device."},
        {Padded("408 Request Timeout"), "Request Timeout."},
        {kGood.left(kGood.indexOf("/topics")),
         "Response has unclosed literal string. Possible ONVIF conformance or network error."},
        {sPage, "Response is not ONVIF type."},
        {"<html><body><MediaUri>" + Padded("") + "</MediaUri></body></html>", "Response is not ONVIF type."},
        {Padded("Datei nicht gefunden"), "Response is malformed."},
        {Padded("ERR_INVALID_ARG_TYPE %1"), "Error. Response: " + Padded("ERR_INVALID_ARG_TYPE %1")},
        {Padded("'=' is an unexpected token"), "Response is incorrect."},
        {"POST /onvif/service HTTP/1.1\r\n\r\n" + kGood, "Malformed response."},
        {Padded("hello"), "Malformed ONVIF response: " + Padded("hello")},
        {"<a>" + Padded("ü") + "</a>", "Illegal characters in response. The response is not a SOAP envelope."},
        // A repair that does not help.
        {Spoilt("Response><", "Response<").replace("</tt:Uri>", ""), ""},
    };
    for (const auto& [sResponse, sExpected] : cases) {
        SCOPED_TRACE(sResponse.toStdString());
        const auto outcome = StreamUri(sResponse);
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.ErrorText(), sExpected);
        // A failure with a known explanation, or with an empty one as in the last case, must not
        // raise a report as well.
        EXPECT_EQ(outcome.trouble.sReport, "");
    }
    // The attribute value is left open and swallows the next tag. This message quotes the answer
    // itself, so only its beginning is compared.
    EXPECT_THAT(StreamUri(Spoilt("<trt:MediaUri>", R"(<trt:MediaUri a="1><b c="2">)")).ErrorText().toStdString(),
                testing::StartsWith("Malformed ONVIF response: <?xml"));
}

// Drops the result and the trouble and keeps only the verdict. It starts as None, which is
// therefore what a reading that sets no verdict returns.
Verdict VerdictOf(const QString& sResponse) {
    Trouble trouble;
    Nullable<GetDeviceInformationResponse> result;
    Verdict verdict = Verdict::None;
    ReadAnswer(sResponse, {QLatin1String("GetDeviceInformation"), QLatin1String("GetDeviceInformationResponse")},
               MutableRef::To(result), trouble, &verdict);
    return verdict;
}

// Builds a SOAP 1.1 envelope around the body. It declares the ter prefix but not wsse, so the
// cut-off case with wsse also has an undeclared prefix.
QString Soap11(const QString& sBody) {
    return R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/")"
           R"( xmlns:ter="http://www.onvif.org/ver10/error"><SOAP-ENV:Body>)" +
           sBody + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

TEST(Answers, ARefusalOfTheSenderIsToldHoweverTheFaultIsWritten) {
    const QString sReason = "<s:Reason><s:Text xml:lang=\"en\">Sender not authorized</s:Text></s:Reason>";
    // The reason says "Sender not authorized" whatever the code, including in cases expected to be
    // an ordinary Fault, so the verdict cannot come from the readable text. The prefixes err and
    // env are bound to made-up namespaces to show that the part after the colon decides.
    const auto fault = [&](const QString& sCode) {
        return Envelope(
            R"(<s:Fault xmlns:ter="http://www.onvif.org/ver10/error" xmlns:err="urn:e" xmlns:env="urn:v"><s:Code>)" +
            sCode + "</s:Code>" + sReason + "</s:Fault>");
    };
    // The code must match as a whole: NotAuthorizedYet and InvalidSecurityTokenType stay ordinary
    // faults, while surrounding spaces, a nested subcode or the form Client.NotAuthorized do not
    // hide a refusal. The same word as a manufacturer's name in a proper response is simply
    // answered. After a cut, a refusal is still recognised, but another fault gives None, not
    // Fault.
    const std::pair<QString, Verdict> cases[] = {
        {Envelope("<tds:GetDeviceInformationResponse><tds:Manufacturer>NotAuthorized</tds:Manufacturer>"
                  "</tds:GetDeviceInformationResponse>"),
         Verdict::Answered},
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value>ter:NotAuthorized</s:Value></s:Subcode>"),
         Verdict::NotAuthorized},
        {fault("<s:Value>env:Sender</s:Value><s:Subcode><s:Value> NotAuthorized </s:Value></s:Subcode>"),
         Verdict::NotAuthorized},
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value>ter:OperationProhibited</s:Value><s:Subcode>"
               "<s:Value>err:NotAuthorized</s:Value></s:Subcode></s:Subcode>"),
         Verdict::NotAuthorized},
        // Some devices put the subcode in the place of the code.
        {fault("<s:Value>ter:NotAuthorized</s:Value>"), Verdict::NotAuthorized},
        // SOAP 1.1 has a fault code and no subcodes.
        {Soap11("<SOAP-ENV:Fault><faultcode>ter:NotAuthorized</faultcode><faultstring>Sender not authorized"
                "</faultstring></SOAP-ENV:Fault>"),
         Verdict::NotAuthorized},
        {Soap11("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client.NotAuthorized</faultcode><faultstring>Denied"
                "</faultstring></SOAP-ENV:Fault>"),
         Verdict::NotAuthorized},
        // A WS-Security layer refuses a token in its own words, in whatever prefix.
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value xmlns:wsse=\"urn:w\">wsse:FailedAuthentication"
               "</s:Value></s:Subcode>"),
         Verdict::NotAuthorized},
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value>err:InvalidSecurityToken</s:Value></s:Subcode>"),
         Verdict::NotAuthorized},
        {Soap11(R"(<SOAP-ENV:Fault xmlns:sec="urn:w"><faultcode>sec:InvalidSecurity</faultcode><faultstring>)"
                "No token</faultstring></SOAP-ENV:Fault>"),
         Verdict::NotAuthorized},
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value>err:InvalidSecurityTokenType</s:Value></s:Subcode>"),
         Verdict::Fault},
        {Soap11("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>Bad argument"
                "</faultstring></SOAP-ENV:Fault>"),
         Verdict::Fault},
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value>ter:InvalidArgVal</s:Value></s:Subcode>"),
         Verdict::Fault},
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value>ter:NotAuthorizedYet</s:Value></s:Subcode>"),
         Verdict::Fault},
        // Cut off before its end, a refusal is still one, in ONVIF's words and in WS-Security's alike.
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value>ter:NotAuthorized</s:Value></s:Subcode>").chopped(30),
         Verdict::NotAuthorized},
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value>wsse:FailedAuthentication</s:Value></s:Subcode>")
             .chopped(30),
         Verdict::NotAuthorized},
        {Soap11("<SOAP-ENV:Fault><faultcode>wsse:InvalidSecurityToken</faultcode>").chopped(10),
         Verdict::NotAuthorized},
        {fault("<s:Value>s:Sender</s:Value><s:Subcode><s:Value>ter:InvalidArgVal</s:Value></s:Subcode>").chopped(30),
         Verdict::None},
    };
    for (const auto& [sResponse, expected] : cases) {
        SCOPED_TRACE(sResponse.toStdString());
        EXPECT_EQ(VerdictOf(sResponse), expected);
    }
}

TEST(Answers, TheUnexplainedIsReported) {
    // The two repeated tags come to 700,000 characters, yet the report must stay below 11,000, so
    // it cannot carry the whole answer. The depth must end in an error text and not in an
    // exhausted stack.
    const auto deep = StreamUri(Envelope(QString("<a>").repeated(100'000) + QString("</a>").repeated(100'000)));
    EXPECT_EQ(deep.ErrorText(), "The elements are nested too deeply.");
    EXPECT_THAT(deep.trouble.sReport.toStdString(), HasSubstr("Method: GetStreamUri"));
    EXPECT_LT(deep.trouble.sReport.size(), 11'000);

    // Ajar is not a door mode the reader knows. The whole state is withheld instead of being
    // returned with a guessed mode, and the report quotes the value so that it can be found.
    const auto door = Answered<Nullable<DoorState>>("GetDoorState", "S", Envelope("<S><DoorMode>Ajar</DoorMode></S>"));
    EXPECT_FALSE(door.result);
    EXPECT_EQ(door.ErrorText(), "InvalidOperationException from TryBackupDesrialization() for method GetDoorState");
    EXPECT_THAT(door.trouble.sReport.toStdString(), HasSubstr("Ajar"));

    // An unknown value in the clock's answer also gives an error text, but for this operation no
    // report is raised.
    const auto clock = Answered<Nullable<SystemDateTime>>("GetSystemDateAndTime", "S",
                                                          Envelope("<S><DateTimeType>?</DateTimeType></S>"));
    EXPECT_NE(clock.ErrorText(), "");
    EXPECT_EQ(clock.trouble.sReport, "");
}

}  // namespace
