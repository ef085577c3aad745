"""The device management service."""

from datetime import timedelta

from .base import ONVIF, Service

_ZONE = timedelta(hours=9)  # far from UTC, so that mistaking the local time for UTC shows


class Management(Service):
    name, prefix = "device", "tds"
    namespace, wsdl = ONVIF + "ver10/device/wsdl", "ver10/device/wsdl/devicemgmt.wsdl"

    def __init__(self, device):
        super().__init__(device)
        scopes = ["type/video_encoder", "name/" + self.options.make, "hardware/" + self.options.model]
        self.state.update(
            clock_offset=self.options.clock_offset,
            information={
                "Manufacturer": self.options.make,
                "Model": self.options.model,
                "FirmwareVersion": "2.4.1",
                "SerialNumber": "SN-000417",
                "HardwareId": "HW-7",
            },
            scopes=["onvif://www.onvif.org/" + scope for scope in scopes],
            hostname="camera",
            discovery_mode="Discoverable",
            dns={
                "FromDHCP": False,
                "SearchDomain": ["example.test"],
                "DNSManual": [{"Type": "IPv4", "IPv4Address": "192.0.2.53"}],
            },
            zero_configuration={"InterfaceToken": "eth0", "Enabled": True, "Addresses": ["169.254.10.20"]},
            logs={"System": "system started", "Access": "admin logged in"},
        )

    def GetSystemDateAndTime(self, _request):
        def parts(moment):
            return {
                "Time": {"Hour": moment.hour, "Minute": moment.minute, "Second": moment.second},
                "Date": {"Year": moment.year, "Month": moment.month, "Day": moment.day},
            }

        now = self.device.now()
        return {
            "SystemDateAndTime": {
                "DateTimeType": "Manual",
                "DaylightSavings": False,
                "TimeZone": {"TZ": "JST-9"},
                "UTCDateTime": parts(now),
                "LocalDateTime": parts(now + _ZONE),
            }
        }

    def GetDeviceInformation(self, _request):
        return self.state["information"]

    def GetScopes(self, _request):
        return {"Scopes": [{"ScopeDef": "Fixed", "ScopeItem": scope} for scope in self.state["scopes"]]}

    def GetServices(self, _request):
        version = {"Major": 20, "Minor": 12}
        return {
            "Service": [
                {"tds:Namespace": service.namespace, "tds:XAddr": service.address(), "tds:Version": version}
                for service in self.device.services.values()
            ]
        }

    def GetCapabilities(self, _request):
        def entry(name, **members):
            service = self.device.services.get(name)
            return service and {"XAddr": service.address(), **members}

        system = dict.fromkeys(("DiscoveryResolve", "DiscoveryBye", "RemoteDiscovery", "SystemBackup"), False)
        system.update(SystemLogging=True, FirmwareUpgrade=True, SupportedVersions=[{"Major": 2, "Minor": 60}])
        security = {"TLS1.1": False, "TLS1.2": True, "OnboardKeyGeneration": False, "AccessPolicyConfig": False}
        security.update({"X.509Token": True, "SAMLToken": False, "KerberosToken": False, "RELToken": False})
        network = {"IPFilter": False, "ZeroConfiguration": True, "IPVersion6": False, "DynDNS": False}
        io = {"InputConnectors": 1, "RelayOutputs": 1}
        streaming = {"RTPMulticast": False, "RTP_TCP": True, "RTP_RTSP_TCP": True}
        return {
            "Capabilities": {
                "Device": entry("device", Network=network, System=system, IO=io, Security=security),
                "Imaging": entry("imaging"),
                "Media": entry("media", StreamingCapabilities=streaming),
                "PTZ": entry("ptz"),
            }
        }

    def GetServiceCapabilities(self, _request):
        return {
            "Capabilities": {
                "tds:Network": {"@ZeroConfiguration": True},
                "tds:Security": {"@TLS1.2": True, "@UsernameToken": True},
                "tds:System": {"@SystemLogging": True},
            }
        }

    def GetDNS(self, _request):
        return {"DNSInformation": self.state["dns"]}

    def GetZeroConfiguration(self, _request):
        return {"ZeroConfiguration": self.state["zero_configuration"]}

    def GetHostname(self, _request):
        return {"HostnameInformation": {"FromDHCP": False, "Name": self.state["hostname"]}}

    def SetHostname(self, request):
        self.state["hostname"] = request["Name"]

    def GetDiscoveryMode(self, _request):
        return {"DiscoveryMode": self.state["discovery_mode"]}

    def SetDiscoveryMode(self, request):
        self.state["discovery_mode"] = request["DiscoveryMode"]

    def GetSystemLog(self, request):
        return {"SystemLog": {"String": self.state["logs"][request["LogType"]]}}

    def SystemReboot(self, _request):
        return {"Message": "Rebooting in 5 seconds"}

    def SetSystemFactoryDefault(self, request):
        self.state["factory_default"] = request["FactoryDefault"]
