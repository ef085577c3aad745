"""What every simulated peer shares: being started and steered by a test (tests/support/Peer.h).

A peer is a class whose constructor starts serving on threads of its own and whose `info()` says where. Its other
methods are what a test can call. Scripts may also import and use the class directly.
"""

import json
import os
import sys
import traceback


def run(peer_class):
    """Makes the peer from the JSON options in argv[1] and answers calls, a JSON line each, until stdin ends."""
    answers, sys.stdout = sys.stdout, sys.stderr

    def answer(**members):
        print(json.dumps(members), file=answers, flush=True)

    peer = peer_class(**json.loads(sys.argv[1] if len(sys.argv) > 1 else "{}"))
    answer(result=peer.info())
    for line in sys.stdin:
        try:
            call = json.loads(line)
            answer(result=getattr(peer, call["method"])(**call["arguments"]))
        except Exception:
            answer(error=traceback.format_exc())
    os._exit(0)
