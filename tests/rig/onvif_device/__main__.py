import peer

from . import OnvifDevice

peer.run(OnvifDevice)
