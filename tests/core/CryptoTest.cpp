#include <QCryptographicHash>
#include <QProcess>

#include "core/Ciphers.h"
#include "core/Digest.h"
#include "core/TestHelpers.h"

using namespace Utility;

namespace {

TEST(MD5, AgreesWithQtAtEveryPaddingLength) {
    QByteArray input;
    for (int i = 0; i < 200; input += static_cast<char>(i++ * 7)) {
        ASSERT_EQ(MD5Core::GetHash(input), QCryptographicHash::hash(input, QCryptographicHash::Md5)) << i;
    }
    EXPECT_EQ(MD5Core::GetHashString(QString("abc")), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Digest, GivesTheResponseOfRfc2617) {
    const auto challenge = DigestAuthenticationHeader::Parse(
        R"(Digest realm="testrealm@host.com", qop="auth,auth-int", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
        R"(opaque="5ccc069c403ebaf9f0171e9517f40e41")");
    EXPECT_EQ(challenge.Answer("Mufasa", "Circle Of Life", 1, "/dir/index.html", "GET", "0a4f113b"),
              R"(username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
              R"(uri="/dir/index.html", response="6629fae49393a05397450978507c4ef1", qop="auth", nc=00000001, )"
              R"(cnonce="0a4f113b", opaque="5ccc069c403ebaf9f0171e9517f40e41")");
}

TEST(Digest, WritesTheNonceCountInLowerCaseHex) {
    // A nonce that is used again soon counts past 9, and strict servers take only lower-case hex.
    const auto challenge = DigestAuthenticationHeader::Parse(R"(Digest realm="r", qop="auth", nonce="n")");
    const QString sAnswer = challenge.Answer("u", "p", 26, "/a", "GET", "c");
    EXPECT_TRUE(sAnswer.contains("nc=0000001a,")) << sAnswer.toStdString();
    const auto md5 = [](const QString& s) {
        return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex();
    };
    EXPECT_TRUE(sAnswer.contains(md5(md5("u:r:p") + ":n:0000001a:c:auth:" + md5("GET:/a")))) << sAnswer.toStdString();
}

TEST(Digest, AnswersEachAlgorithmOfRfc7616AndRanksThem) {
    const QString sChallenge =
        R"(Digest realm="http-auth@example.org", qop="auth, auth-int", nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
        R"(opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS", algorithm=)";
    // The algorithm, its response, and its rank; the session forms' responses are computed elsewhere.
    const std::tuple<QString, QString, int> cases[] = {
        {"MD5", "8ca523f5e9506fed4657c9700eebdbec", 1},
        {"md5-sess", "e783283f46242139c486a698fec7211d", 1},
        {"SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1", 2},
        {"SHA-256-sess", "2fd51b3a77ad75bad6afad6003e818d767133c46d9e2749e7f5232ae1ea3efd7", 2},
        {"SHA-512-256", "", 0},
    };
    for (const auto& [sAlgorithm, sResponse, iStrength] : cases) {
        const auto challenge = DigestAuthenticationHeader::Parse(sChallenge + sAlgorithm);
        EXPECT_EQ(challenge.Strength(), iStrength) << sAlgorithm.toStdString();
        if (iStrength == 0) continue;
        EXPECT_EQ(
            challenge.Answer("Mufasa", "Circle of Life", 1, "/dir/index.html", "GET",
                             "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ"),
            R"(username="Mufasa", realm="http-auth@example.org", nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
            R"(uri="/dir/index.html", response=")" +
                sResponse +
                R"(", qop="auth", nc=00000001, cnonce="f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", )"
                R"(opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS", algorithm=)" +
                sAlgorithm)
            << sAlgorithm.toStdString();
    }
    // A session form needs the client nonce, which only a quality of protection carries.
    using Challenge = DigestAuthenticationHeader;
    EXPECT_EQ((Challenge{.nonce = "n", .algorithm = "SHA-256-sess"}.Strength()), 0);
    EXPECT_EQ((Challenge{.nonce = "n", .algorithm = "SHA-256"}.Strength()), 2);
    EXPECT_EQ((Challenge{.nonce = "n", .qop = "auth-int"}.Strength()), 0);
}

TEST(Digest, NamesTheRequestExactlyAndQuotesSafely) {
    const QUrl uri("rtsp://name:secret@Cam:554/Streaming/A%20b?Channel=1");
    const auto answer = [&](const QString& sUser, const QString& sQop) {
        return DigestAuthValue(sUser, "p", {.realm = "r", .nonce = "n", .qop = sQop}, 0xAB, uri, "DESCRIBE");
    };
    EXPECT_THAT(
        answer(R"(a"\)", ""),
        Holds(QRegularExpression(
            R"(^username="a\\"\\\\", realm="r", nonce="n", uri="/Streaming/A%20b\?Channel=1", response="[0-9a-f]{32}"$)")));
    EXPECT_THAT(answer("u", "auth-int, auth"),
                Holds(QRegularExpression(R"(qop="auth", nc=000000ab, cnonce="[0-9a-f]{16}"$)")));
    EXPECT_EQ(FailureOf([&] { answer("u", "auth-int"); }), ErrorKind::Unsupported);
    EXPECT_EQ(FailureOf([&] { answer("u\r\nX: y", ""); }), ErrorKind::InvalidArgument);
}

TEST(Digest, TheHeaderFromSingleValuesGivesALowerCaseResponse) {
    const auto md5 = [](const QString& sText) {
        return QCryptographicHash::hash(sText.toUtf8(), QCryptographicHash::Md5).toHex();
    };
    const QString sHeader = DigestAuthHeader("u", "p", "r", "n", "auth", 1, "/A", "GET");
    const auto match = QRegularExpression(R"(^\r\nAuthorization: Digest .*uri="/A", qop=auth, nc=00000001, )"
                                          R"re(cnonce="([0-9A-F]{32})", response="(.*)"$)re")
                           .match(sHeader);
    ASSERT_TRUE(match.hasMatch()) << sHeader.toStdString();
    const QString sExpected = md5(md5("u:r:p") + ":n:00000001:" + match.captured(1) + ":auth:" + md5("GET:/A"));
    EXPECT_EQ(match.captured(2), sExpected);
}

TEST(Digest, ParametersAreFoundByTheirWholeName) {
    const QString sHeader = R"(Digest cnonce="no", realm="a, nonce=no \"b\"", nonce = yes,stale=FALSE)";
    EXPECT_EQ(PCLUtility::getParamValue(sHeader, "nonce"), "yes");
    EXPECT_EQ(PCLUtility::getParamValue(sHeader, "realm"), R"(a, nonce=no "b")");
    EXPECT_EQ(PCLUtility::getParamValue(sHeader, "stale"), "FALSE");
    EXPECT_EQ(PCLUtility::getParamValue(sHeader, "qop"), "");
}

TEST(Ciphers, AgreeWithOpenssl) {
    const QString sPlain = R"({"sName":"Küche","sAddress":"10.0.0.2"})";
    QProcess openssl;
    openssl.start("openssl", {"enc", "-aes-128-ecb", "-K", QByteArray("quilmerta3333333").toHex()});
    openssl.write(sPlain.toUtf8());
    openssl.closeWriteChannel();
    ASSERT_TRUE(openssl.waitForFinished(kPatience.count()));
    const QByteArray file = openssl.readAllStandardOutput();

    EXPECT_EQ(DecryptSymetric(file, "quilmerta"), sPlain);
    EXPECT_EQ(EncryptSymetric(sPlain, "quilmerta"), file);
    EXPECT_FALSE(DecryptSymetric(file, "another"));
    EXPECT_FALSE(DecryptSymetric(file.chopped(1), "quilmerta"));
}

TEST(Ciphers, RefuseWhatCannotBeAKeyOrAFile) {
    const ExpectedReports reports({"Exception from DecryptSymetric():"});
    EXPECT_EQ(DecryptSymetric(EncryptSymetric("text", QString(32, 'k')), QString(32, 'k')), "text");
    EXPECT_THROW(EncryptSymetric("text", QString(20, 'k')), Error);
    EXPECT_THROW(EncryptSymetric("", "key"), Error);
    EXPECT_THAT(DecryptSymetric({}, "key").value(), Holds("Error in decryption: "));
    EXPECT_EQ(EncryptInvertByte("Aé"), "\xBE\x3C\x56");
}

}  // namespace
