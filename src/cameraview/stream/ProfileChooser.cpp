/*
 * Holds up a stream's set-up while the user picks a media profile, then stores the chosen token.
 * ChooseAsync fills the lists, opens the chooser and waits for an event that Close sets, whether
 * the cause is OK, Cancel, a reset or a new set-up. The two selected indexes carry the answer, and
 * -1 in both means no choice.
 */
#include "cameraview/stream/ProfileChooser.h"

#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"

namespace {

template <typename Item>
QStringList TextsOf(const std::vector<Item>& items) {
    QStringList texts;
    for (const Item& item : items) texts << item.ToString();
    return texts;
}

template <typename Item>
const Item* ItemAt(const std::vector<Item>& items, int iIndex) {
    // With two items, 0 and 1 give an item, while -1 and 2 give null. The pointer holds only until
    // the list is filled again.
    return iIndex >= 0 && iIndex < std::ssize(items) ? &items[iIndex] : nullptr;
}

}  // namespace

Task<> ProfileChooser::ChooseAsync(CancelToken superseded) {
    const auto self = shared_from_this();
    const auto device = _state->ni()->onvifDevice;
    if (!device || (device->aPofile.empty() && device->aMediaProfiles.empty())) co_return;

    Populate(*device);
    // Each question gets its own event, in place before the chooser shows. The local copy stays
    // the one waited for if a later call replaces the member.
    const AsyncEvent closed = _closed = AsyncEvent();
    Set(_bProfileSelecting, true);
    co_await closed.WaitAsync();
    if (!superseded.IsCancelled()) StoreChoice(*device);
}

void ProfileChooser::Populate(const ONVIFDevice& device) {
    _mediaProfiles.clear();
    for (const auto& profile : device.aPofile) {
        // Profiles without a video encoder are left out, so an index counts within this list and
        // not the device's: if only the second profile has an encoder, it gets index 0.
        if (profile.VideoEncoderConfiguration) _mediaProfiles.push_back({profile});
    }
    _media2Profiles.clear();
    for (const auto& profile : device.aMediaProfiles) {
        if (profile.Configurations && profile.Configurations->VideoEncoder) _media2Profiles.push_back({profile});
    }
    _bSupportMedia2 = device.bSupportMedia2();
    // The first one is offered, so that OK alone gives a picture.
    _iMedia2ProfileSelected = _bSupportMedia2 ? 0 : -1;
    _iMediaProfileSelected = _bSupportMedia2 ? -1 : 0;
    emit profilesChanged();
}

void ProfileChooser::StoreChoice(ONVIFDevice& device) const {
    // A cell's choice is its own; the single view's is the camera's.
    const bool bSingleView = !_state->bMultiView();
    // If the offered list is empty, its index 0 finds nothing, the other index is -1, and the
    // record stays unchanged.
    if (const auto* media2 = ItemAt(_media2Profiles, _iMedia2ProfileSelected)) {
        _state->si()->sProfileToken = media2->mediaProfile->token;
        if (bSingleView) device.mediaProfileSingleView = media2->mediaProfile;
    } else if (const auto* media = ItemAt(_mediaProfiles, _iMediaProfileSelected)) {
        _state->si()->sProfileToken = media->profile->token;
        if (bSingleView) device.profileSingleView = media->profile;
    } else {
        return;
    }
    _state->SaveStreamInfo();
}

void ProfileChooser::btMediaProfileCancel_Click() {
    // Cleared before closing, so that the resumed ChooseAsync finds no choice to store.
    _iMediaProfileSelected = _iMedia2ProfileSelected = -1;
    Close();
}

// A new set-up also closes the chooser, leaving the indexes alone; the older run's cancelled token
// then keeps them from being stored.
void ProfileChooser::Close() {
    Set(_bProfileSelecting, false);
    _closed.Set();
}

QStringList ProfileChooser::MediaProfileTexts() const {
    return TextsOf(_mediaProfiles);
}

QStringList ProfileChooser::Media2ProfileTexts() const {
    return TextsOf(_media2Profiles);
}
