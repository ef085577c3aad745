"""The session manager of an X session (the X Session Management Protocol, over ICE), as far as ending a session goes.

Clients find it through SESSION_MANAGER, which `info()` gives as "address". It takes every client that registers;
`clients` counts them, and `end_session` tells each to die, as a session manager does when the user logs out, before
the X server goes. It speaks through the system's libSM and libICE.
"""

import ctypes
import select
import threading

import peer

ice = ctypes.CDLL("libICE.so.6")
sm = ctypes.CDLL("libSM.so.6")

Pointer = ctypes.c_void_p
RegisterClient = ctypes.CFUNCTYPE(ctypes.c_int, Pointer, Pointer, ctypes.c_char_p)
Ignored = ctypes.CFUNCTYPE(None, Pointer, Pointer)  # each other callback: only its first two arguments are read


class Callback(ctypes.Structure):
    _fields_ = [("callback", Pointer), ("manager_data", Pointer)]


class SmsCallbacks(ctypes.Structure):
    _fields_ = [(name, Callback) for name in (
        "register_client", "interact_request", "interact_done", "save_yourself_request", "save_yourself_p2_request",
        "save_yourself_done", "close_connection", "set_properties", "delete_properties", "get_properties")]


NewClient = ctypes.CFUNCTYPE(ctypes.c_int, Pointer, Pointer, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(SmsCallbacks), ctypes.POINTER(ctypes.c_char_p))
HostBasedAuth = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)
IceIOErrorHandler = ctypes.CFUNCTYPE(None, Pointer)

ice.IceListenForConnections.argtypes = [ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.POINTER(Pointer)),
                                        ctypes.c_int, ctypes.c_char_p]
ice.IceComposeNetworkIdList.argtypes = [ctypes.c_int, ctypes.POINTER(Pointer)]
ice.IceComposeNetworkIdList.restype = ctypes.c_char_p
ice.IceGetListenConnectionNumber.argtypes = [Pointer]
ice.IceSetHostBasedAuthProc.argtypes = [Pointer, HostBasedAuth]
ice.IceAcceptConnection.argtypes = [Pointer, ctypes.POINTER(ctypes.c_int)]
ice.IceAcceptConnection.restype = Pointer
ice.IceConnectionNumber.argtypes = [Pointer]
ice.IceProcessMessages.argtypes = [Pointer, Pointer, Pointer]
ice.IceFlush.argtypes = [Pointer]
ice.IceSetIOErrorHandler.argtypes = [IceIOErrorHandler]
sm.SmsInitialize.argtypes = [ctypes.c_char_p, ctypes.c_char_p, NewClient, Pointer, HostBasedAuth, ctypes.c_int,
                             ctypes.c_char_p]
sm.SmsRegisterClientReply.argtypes = [Pointer, ctypes.c_char_p]
sm.SmsGenerateClientID.argtypes = [Pointer]
sm.SmsGenerateClientID.restype = ctypes.c_char_p
sm.SmsDie.argtypes = [Pointer]
sm.SmsGetIceConnection.argtypes = [Pointer]
sm.SmsGetIceConnection.restype = Pointer


class SessionManager:
    def __init__(self):
        self._lock = threading.Lock()
        self._registered = []  # SmsConn of each client that registered
        self._ending = False
        # Kept alive for as long as libSM may call them.
        self._allow = HostBasedAuth(lambda host: 1)
        self._new_client = NewClient(self._on_new_client)
        self._register = RegisterClient(self._on_register)
        self._ignore = Ignored(lambda *_: None)
        self._io_error = IceIOErrorHandler(lambda _: None)  # a client that goes is no reason to end, as ICE would
        ice.IceSetIOErrorHandler(self._io_error)
        error = ctypes.create_string_buffer(256)
        if not sm.SmsInitialize(b"kestrove-tests", b"1", self._new_client, None, self._allow, 256, error):
            raise RuntimeError(error.value.decode())
        count, listeners = ctypes.c_int(), ctypes.POINTER(Pointer)()
        if not ice.IceListenForConnections(ctypes.byref(count), ctypes.byref(listeners), 256, error):
            raise RuntimeError(error.value.decode())
        self._listeners = [listeners[i] for i in range(count.value)]
        for listener in self._listeners:
            ice.IceSetHostBasedAuthProc(listener, self._allow)
        self._address = ice.IceComposeNetworkIdList(count, listeners).decode()
        threading.Thread(target=self._serve, daemon=True).start()

    def info(self):
        return dict(address=self._address)

    def clients(self):
        with self._lock:
            return len(self._registered)

    def end_session(self):
        with self._lock:
            self._ending = True

    def _on_new_client(self, connection, _data, mask, callbacks, _failure):
        callbacks.contents.register_client = Callback(ctypes.cast(self._register, Pointer), None)
        for name, _ in SmsCallbacks._fields_[1:]:
            setattr(callbacks.contents, name, Callback(ctypes.cast(self._ignore, Pointer), None))
        mask[0] = (1 << 10) - 1
        return 1

    def _on_register(self, connection, _data, _previous):
        sm.SmsRegisterClientReply(connection, sm.SmsGenerateClientID(connection) or b"1kestrove-test")
        with self._lock:
            self._registered.append(connection)
        return 1

    def _serve(self):
        descriptors = {ice.IceGetListenConnectionNumber(listener): listener for listener in self._listeners}
        connections = {}
        while True:
            readable, _, _ = select.select([*descriptors, *connections], [], [], 0.02)
            for descriptor in readable:
                if descriptor in descriptors:
                    status = ctypes.c_int()
                    connection = ice.IceAcceptConnection(descriptors[descriptor], ctypes.byref(status))
                    if connection:
                        connections[ice.IceConnectionNumber(connection)] = connection
                elif ice.IceProcessMessages(connections[descriptor], None, None) != 0:
                    del connections[descriptor]  # the client has gone
            with self._lock:
                if self._ending:
                    self._ending = False
                    for client in self._registered:
                        sm.SmsDie(client)
                        ice.IceFlush(sm.SmsGetIceConnection(client))


if __name__ == "__main__":
    peer.run(SessionManager)
