"""What kind of device to simulate."""

from dataclasses import dataclass

_CAMERA = ("ptz", "imaging", "recording", "search")

VARIANTS = {
    "media": ("device", "media", *_CAMERA),
    "media2": ("device", "media", "media2", *_CAMERA),
    "media2-only": ("device", "media2", *_CAMERA),
    "door-controller": ("device", "accesscontrol", "doorcontrol"),
}


#: What a User-level account may not do, by operation or by service and operation.
USER_REFUSED = (
    "ptz.ContinuousMove",
    "ptz.RelativeMove",
    "ptz.AbsoluteMove",
    "ptz.Stop",
    "ptz.SetPreset",
    "ptz.RemovePreset",
    "ptz.GotoPreset",
    "GetServiceCapabilities",
    "media2.GetProfiles",
    "GetSnapshotUri",
)


@dataclass
class Options:
    #: A key of VARIANTS.
    variant: str = "media"
    audio: bool = True
    #: "continuous", "relative" (a head that offers relative moves only) or "none".
    ptz: str = "continuous"
    host: str = "127.0.0.1"
    #: 0 takes any free port.
    port: int = 0
    #: The host and port that the device believes it has, as behind port forwarding. Empty: the real ones.
    reported_address: str = ""
    #: Where each service is served; {name} is the service's name, such as "device" or "ptz".
    service_path: str = "/onvif/{name}_service"
    #: Without a user name the device asks for no credentials.
    user: str = "admin"
    password: str = "s3cret-Pa55"
    #: "administrator", or "user": an account that may watch but not move the head nor make the optional requests
    #: of USER_REFUSED, which are refused although the password is right.
    rights: str = "administrator"
    #: How a request that the account has no right to is refused: "fault" (ter:NotAuthorized, as for a wrong
    #: password) or "http" (HTTP 401 with a Digest challenge and no SOAP fault).
    rights_refusal: str = "fault"
    #: How a request whose user name token is refused is refused: "fault" (ter:NotAuthorized), "http" (HTTP 401
    #: with a Digest challenge and no SOAP fault, as some devices answer a wrong password) or "wsse" (HTTP 500 with
    #: the WS-Security fault wsse:FailedAuthentication, and wsse:InvalidSecurity to a request without a token, as a
    #: WS-Security layer in front of the services answers).
    token_refusal: str = "fault"
    #: GetDeviceInformation is answered to anyone, whatever token the request carries or without one, as some devices
    #: do: its answer then says nothing of the password.
    open_device_information: bool = False
    #: Operations, named as a rule names them ("GetProfiles", "media.GetProfiles"), that are answered to anyone in
    #: the same way.
    open_operations: tuple = ()
    #: Seconds by which the device's clock is ahead.
    clock_offset: float = 0
    #: Seconds by which a "Created" stamp may differ from the device's clock.
    clock_tolerance: float = 60
    #: The answer to GetStreamUri; {host}, {port} (as reported) and {profile} are filled in.
    stream_uri: str = "rtsp://{host}:554/{profile}"
    #: The JPEG file served as snapshot. Empty: colour bars.
    snapshot_file: str = ""
    #: "basic", "digest" or "none".
    snapshot_authentication: str = "basic"
    #: A profile "hevc" whose encoder gives H.265, as cameras report it in either Media service.
    h265: bool = False
    #: A file to which every request is added as a JSON line as it arrives (time, service, operation, path, whether it
    #: carried credentials, denial, unauthorized), so that a run of the app can be counted on the wire afterwards.
    #: Empty: none.
    request_log: str = ""
    make: str = "Acme"
    model: str = "X100"

    @property
    def services(self):
        return tuple(name for name in VARIANTS[self.variant] if name != "ptz" or self.ptz != "none")
