/*
 * Builds the text that tells a user how to reach a camera from outside its network. Instructions
 * fills two lists side by side, one for a single camera, which keeps its own ports outside, and
 * one for several cameras, whose external ports come from GetExternalPort. Forward words each
 * router rule, and Numbered adds the closing steps and the numbers.
 */
#include "pages/setup/edit/WANAccess.h"

#include "core/Log.h"

namespace {

QString Forward(const QString& sExternal, const QString& sDestination, const QString& sInternal) {
    return "Configure your router to forward external port  " + sExternal + " to " + sDestination + ':' + NL + '\t' +
           sExternal + " -> " + sInternal;
}

/// The steps, numbered, and after them the two that end either set-up.
QString Numbered(QStringList steps, const QString& sPublicIP, const QString& sPort) {
    // The list arrives by value, so these steps join this copy alone. sPort has to be the external
    // ONVIF port of the same set-up, since the user types it into the app.
    steps << "In this app, add a new ONVIF device by using the WAN access address: " + sPublicIP + ':' + sPort +
                 ", and make sure everything works."
          << "Unless the public IP: " + sPublicIP + " is static, please set up DDNS for your router, and replace " +
                 sPublicIP + " with the obtained DDNS address.";
    QString sText;
    for (int i = 0; i < steps.size(); ++i) sText += NL + QString::number(i + 1) + ". " + steps[i];
    return sText;
}

}  // namespace

QString WANAccess::Instructions() const {
    const auto external = [](const QString& sPort) { return QString::number(GetExternalPort(sPort)); };
    const auto sDevice = "ONVIF Device (" + sHost + ")'s ";

    QStringList single{Forward(sONVIFPort, "the " + sDevice + "ONVIF port " + sONVIFPort, sONVIFPort)};
    QStringList several{Forward(external(sONVIFPort), "this " + sDevice + "ONVIF port " + sONVIFPort, sONVIFPort)};
    // One rule for a shared port covers both services, so RTSP gets its own step only when its
    // port differs from the ONVIF port.
    if (sRTSPPort != sONVIFPort) {
        const auto sDestination = "the " + sDevice + "RTSP port " + sRTSPPort;
        const auto sExternal = external(sRTSPPort);
        single << Forward(sRTSPPort, sDestination, sRTSPPort);
        several << Forward(
            sExternal, sDestination + ".  On the setup screen of this app, overwrite the RTSP port with " + sExternal,
            sRTSPPort);
    }
    if (sSnapshotPort != "N/A" && sSnapshotPort != sONVIFPort && sSnapshotPort != sRTSPPort) {
        const auto sExternal = external(sSnapshotPort);
        single << Forward(sSnapshotPort, "the " + sDevice + "snapshot port " + sSnapshotPort, sSnapshotPort);
        // Here the camera itself moves to the external port, so the rule has the same number on
        // both sides: a snapshot port of 80 gives 2080 -> 2080.
        several << "Configure your ONVIF device (NOT the app or router) to use port " + sExternal + " for HTTP.  " +
                       Forward(sExternal, "the " + sDevice + "new HTTP port (for snapshot) " + sExternal, sExternal);
    }

    return "WAN Access" + NL +
           "If you would like to access this ONVIF device outside your LAN (e.g. via a cellular connection, Wi-Fi "
           "hotspot), please follow the below instructions for WAN access configuration. " +
           NL + "If you have only one ONVIF device: " + Numbered(single, sPublicIP, sONVIFPort) + NL + NL +
           "If more than one ONVIF devices need WAN access:" + Numbered(several, sPublicIP, external(sONVIFPort)) + NL +
           NL + "Please feel free to use different external ports than the suggested ones." + NL +
           "If you configure WAN access for multiple ONVIF devices, you must choose different external ports for "
           "different devices." +
           NL + "This message has been copied to the clipboard.";
}

int WANAccess::GetExternalPort(const QString& sInternalPort) {
    bool bNumber = false;
    const int iPort = sInternalPort.toInt(&bNumber);
    // Port 80 becomes 2080 and 554 becomes 2554, while 8080 becomes 7080. Subtracting above 4000
    // keeps high ports in range: 65535 gives 64535, where adding would pass the limit of 65535.
    if (bNumber) return iPort > 4000 ? iPort - 1000 : iPort + 2000;
    PCLUtility::AddLog("GetExternalPort failed. sInternalPort: " + sInternalPort);
    return 0;
}
