"""The recording and search services."""

from datetime import timedelta

from ..soap import lookup
from .base import ONVIF, Service, date_time


def _recording(token, name, location, *track_types):
    source = {"SourceId": "urn:source:" + token, "Name": name, "Location": location, "Description": "On the SD card"}
    source["Address"] = "urn:address:" + token
    tracks = [
        {"TrackToken": kind.upper() + "001", "Configuration": {"TrackType": kind, "Description": kind + " track"}}
        for kind in track_types
    ]
    return {
        "RecordingToken": token,
        "Configuration": {"Source": source, "Content": name + " recording", "MaximumRetentionTime": "P7D"},
        "Tracks": {"Track": tracks},
    }


class Recording(Service):
    name, prefix = "recording", "trc"
    namespace, wsdl = ONVIF + "ver10/recording/wsdl", "ver10/recording.wsdl"

    def __init__(self, device):
        super().__init__(device)
        job = {"RecordingToken": "Recording1", "Mode": "Active", "Priority": 1}
        self.state.update(
            recordings=[
                _recording("Recording1", "Continuous", "Gate", "Video", "Audio"),
                _recording("Recording2", "Motion", "Yard", "Video"),
            ],
            recording_jobs=[{"JobToken": "Job1", "JobConfiguration": job}],
        )

    def GetRecordings(self, _request):
        return {"RecordingItem": self.state["recordings"]}

    def GetRecordingJobs(self, _request):
        return {"JobItem": self.state["recording_jobs"]}


class Search(Service):
    name, prefix = "search", "tse"
    namespace, wsdl = ONVIF + "ver10/search/wsdl", "ver10/search.wsdl"

    def __init__(self, device):
        super().__init__(device)
        self.searches = self.state["searches"] = {}

    def GetRecordingSummary(self, _request):
        now = self.device.now()
        period = {"DataFrom": date_time(now - timedelta(days=7)), "DataUntil": date_time(now)}
        return {"Summary": {**period, "NumberRecordings": len(self.state["recordings"])}}

    def FindRecordings(self, _request):
        token = f"Search{len(self.searches) + 1}"
        self.searches[token] = "Completed"
        return {"SearchToken": token}

    def GetSearchState(self, request):
        return {"State": lookup(self.searches, request["SearchToken"], "InvalidToken")}

    def EndSearch(self, request):
        lookup(self.searches, request["SearchToken"], "InvalidToken")
        self.searches[request["SearchToken"]] = "Unknown"
        return {"Endpoint": date_time(self.device.now())}
