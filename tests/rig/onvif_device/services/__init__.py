"""The ONVIF services of the simulated device, by name."""

from .access import AccessControl, DoorControl
from .imaging import Imaging
from .management import Management
from .media import Media, Media2
from .ptz import PTZ
from .recording import Recording, Search

SERVICES = {
    kind.name: kind
    for kind in (Management, Media, Media2, PTZ, Imaging, Recording, Search, AccessControl, DoorControl)
}
