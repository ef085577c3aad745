#pragma once

#include <string>

#include <QProcess>
#include <nlohmann/json.hpp>

/// A simulated peer from tests/rig, running until this object goes. tests/rig/peer.py is the other end.
class Peer {
public:
    /// Starts `python3 -m sModule` with `options` as its constructor's keyword arguments and waits until it listens.
    explicit Peer(const QString& sModule, const nlohmann::json& options = nlohmann::json::object());
    ~Peer();

    /// What the peer said when it was ready, such as its "port".
    const nlohmann::json& Info() const { return _info; }
    int Port() const { return _info.at("port"); }

    /// Calls a method of the peer with keyword arguments. Blocks; throws when the method does.
    nlohmann::json Call(const std::string& sMethod, const nlohmann::json& arguments = nlohmann::json::object());

    /// SIGSTOP and SIGCONT freeze and thaw the peer; SIGKILL is a power cut.
    void Signal(int iSignal);

private:
    nlohmann::json ReadResult();

    QProcess _process;
    nlohmann::json _info;
};
