/*
 * Controls a simulated ONVIF device in another process and turns its JSON records into typed
 * requests. Tests change its behaviour through rules, which all pass through AddRule, or by
 * setting its state directly. Queries fetch the whole record from the peer each time, and Select
 * divides it into requests with and without the wanted credentials. Operations, Complaints and
 * WaitForRequest build on the former group, so anonymous requests do not show up in them.
 */
#include "support/SimulatedDevice.h"

#include "support/Wait.h"

namespace {

nlohmann::json WithCredentials(nlohmann::json options) {
    // Adds a key only where it is missing, so a "user" or "password" given by the caller wins over
    // the default.
    options.emplace("user", SimulatedDevice::kUser.toStdString());
    options.emplace("password", SimulatedDevice::kPassword.toStdString());
    return options;
}

DeviceRequest ReadRequest(const nlohmann::json& record) {
    // An optional text that is missing reads as empty, whereas a record without "arguments" or
    // "time" makes `at` throw.
    const auto text = [&](const char* sName) { return QString::fromStdString(record.value(sName, "")); };
    std::vector<std::pair<QString, QString>> arguments;
    for (const auto& leaf : record.at("arguments")) {
        arguments.emplace_back(QString::fromStdString(leaf.at(0)), QString::fromStdString(leaf.at(1)));
    }
    return {.sService = text("service"),
            .sOperation = text("operation"),
            .sPath = text("path"),
            .sEnvelope = text("text"),
            .sAction = text("action"),
            .sSOAPAction = text("soap_action"),
            .arguments = std::move(arguments),
            .bHasCredentials = record.value("has_credentials", false),
            .bAnonymous = record.value("anonymous", false),
            .sDenial = text("denial"),
            .sUnauthorized = text("unauthorized"),
            .sViolation = text("violation"),
            .arrival = std::chrono::duration<double>(record.at("time").get<double>())};
}

}  // namespace

QString DeviceRequest::Argument(const QString& sLeafPath) const {
    // Compares the whole path exactly. Where a leaf repeats, the later values can be had only from
    // `arguments` itself.
    const auto leaf = std::ranges::find(arguments, sLeafPath, &std::pair<QString, QString>::first);
    return leaf == arguments.end() ? QString() : leaf->second;
}

SimulatedDevice::SimulatedDevice(nlohmann::json options) : _peer("onvif_device", WithCredentials(std::move(options))) {}

QString SimulatedDevice::Address() const {
    return QString::fromStdString(_peer.Info().at("host")) + ':' + QString::number(Port());
}

QString SimulatedDevice::ServiceAddress(const QString& sService) const {
    return "http://" + Address() + "/onvif/" + sService + "_service";
}

std::vector<DeviceRequest> SimulatedDevice::Requests(const QString& sOperation) {
    return Select(sOperation, false);
}

std::vector<DeviceRequest> SimulatedDevice::AnonymousRequests(const QString& sOperation) {
    return Select(sOperation, true);
}

std::vector<DeviceRequest> SimulatedDevice::Select(const QString& sOperation, bool bAnonymous) {
    std::vector<DeviceRequest> requests;
    for (const auto& record : _peer.Call("requests")) {
        auto request = ReadRequest(record);
        // A GetProfiles request to media2 matches "*", "GetProfiles" and "media2.GetProfiles". The
        // names are copied out before the request is moved into the result.
        const QStringList names{"*", request.sOperation, request.sService + '.' + request.sOperation};
        if (request.bAnonymous == bAnonymous && names.contains(sOperation)) requests.push_back(std::move(request));
    }
    return requests;
}

SimulatedDevice::Tally SimulatedDevice::Count(const QString& sOperation) {
    const nlohmann::json counts = _peer.Call("counts");
    const auto found = counts.find(sOperation.toStdString());
    // An operation without an entry gives a tally of zeros rather than an error.
    if (found == counts.end()) return {};
    return {found->at("requests"), found->at("refused"), found->at("unauthorized")};
}

QStringList SimulatedDevice::Operations() {
    QStringList operations;
    for (const auto& request : Requests()) operations << request.sOperation;
    return operations;
}

QStringList SimulatedDevice::Complaints() {
    QStringList complaints;
    for (const auto& request : Requests()) {
        // A request with both a denial and a violation gives two entries, the denial first.
        for (const auto& sComplaint : {request.sDenial, request.sViolation}) {
            if (!sComplaint.isEmpty()) complaints << request.sOperation + ": " + sComplaint;
        }
    }
    return complaints;
}

bool SimulatedDevice::WaitForRequest(const QString& sOperation, std::size_t iCount) {
    // Counts from the start of the record, so an earlier request can satisfy the wait at once;
    // call ClearRequests before the action when only new ones should count.
    return WaitFor([&] { return Requests(sOperation).size() >= iCount; });
}

void SimulatedDevice::ClearRequests() {
    _peer.Call("clear_requests");
}

void SimulatedDevice::Refuse(const Match& match) {
    AddRule(match, "refuse");
}

void SimulatedDevice::Stall(const Match& match) {
    AddRule(match, "stall");
}

void SimulatedDevice::Delay(const Match& match, std::chrono::milliseconds duration) {
    // The peer takes seconds as a fraction: 1500 ms is sent as 1.5.
    AddRule(match, "delay", {{"seconds", std::chrono::duration<double>(duration).count()}});
}

void SimulatedDevice::HangUp(const Match& match) {
    AddRule(match, "drop");
}

void SimulatedDevice::Ignore(const Match& match) {
    AddRule(match, "ignore");
}

void SimulatedDevice::Answer(const Match& match, const QString& sBody, int iStatus) {
    AddRule(match, "answer", {{"body", sBody.toStdString()}, {"status", iStatus}});
}

void SimulatedDevice::AnswerHostile(const Match& match, const QString& sKind) {
    AddRule(match, "hostile", {{"body", sKind.toStdString()}});
}

void SimulatedDevice::Behave() {
    _peer.Call("clear_rules");
}

nlohmann::json SimulatedDevice::State(const std::string& sPath) {
    return _peer.Call("get", {{"path", sPath}});
}

void SimulatedDevice::SetState(const std::string& sPath, const nlohmann::ordered_json& value) {
    // Sent as text inside the call because ordered_json keeps the order of keys, which a plain
    // nlohmann::json object would sort. A null value travels as the text "null".
    _peer.Call("set", {{"path", sPath}, {"value_json", value.dump()}});
}

void SimulatedDevice::SetPassword(const QString& sPassword) {
    _peer.Call("set_password", {{"password", sPassword.toStdString()}});
}

void SimulatedDevice::AddRule(const Match& match, const char* sAction, nlohmann::json rule) {
    // Joins the conditions of the match to what the action brought along. The names "seconds",
    // "body" and "status" do not occur here, so nothing from the caller is overwritten; a new
    // action's extra keys must keep clear of these too.
    rule.update({{"operation", match.sOperation.toStdString()},
                 {"action", sAction},
                 {"times", match.iTimes},
                 {"argument", match.sArgument.toStdString()},
                 {"anonymous", match.bAnonymous},
                 {"anonymous_too", match.bAnonymousToo},
                 {"credentials", match.bWithCredentials}});
    _peer.Call("add_rule", rule);
}
