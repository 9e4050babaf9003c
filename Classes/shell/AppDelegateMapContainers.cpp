// Saved map views: the default, loading and saving, a guest's views on the
// device and their upload after sign-in, the save confirmation and the map
// region kept for a centre and zoom level.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "Classes/lists/ProfileSavedItems.h"
#include "Classes/server/Container.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/SaveInFlight.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/CacheFile.h"
#include "Classes/shell/LocalContainersArchive.h"
#include "Classes/shell/MapContainerSettings.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/MapZoomRegion.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TaskAndReply.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayerAnimation.h"

namespace {

// Keeps saved map views in two forms: localContainers_ holds the records the screens use,
// localContainersRaw_ the dictionaries that go into the archive file. At start the file fills both
// lists; a guest's save or deletion changes both and rewrites the file, while a signed-in user's
// maps are fetched from and sent to the server on background queues. Loading makes one container
// active and copies its settings into the user defaults. After sign-in the guest's maps are
// uploaded, and those the server accepted leave the raw list. Answers from the background come
// back as replies or main-loop tasks before they touch the delegate.
constexpr const char* kDefaultMapContainerOptions =
    R"({"lat":0.0,"lon":0.0,"zoom":11,"mapBackground":"Satellite","mapMode":"obs","overlays":{"markers":{"data":[1],"loc":[1]}}})";
constexpr const char* kMapContainerSeqKey = "mapContainerSeq";
constexpr const char* kLastProfileViewedKey = "lastProfileViewed";
constexpr const char* kSaveStarImageName = "big_yellow_star";

void reportLocalContainersProblem(const std::string& problem) {
    DebugOutput::sharedDebug()->output(DebugOutput::errorTitle(), true, false, "AppDelegate", __LINE__,
                                       "Saved maps file %@: %@", LocalContainersArchive::kFileName, problem);
}

// The server's own message is preferred; a missing status, a missing message and an empty one all
// fall back to the general text.
std::string mapSaveFailureText(const std::shared_ptr<Status>& status) {
    if (status && status->statusMessage() && !status->statusMessage()->empty()) {
        return *status->statusMessage();
    }
    return fnd::LocalizedStrings::localizedString("The map could not be saved.");
}

} // namespace

void AppDelegate::initializeActiveMapContainer() {
    // If the constant did not parse, the default view would get an empty options object and no
    // null.
    const fnd::Value options = fnd::parseJson(kDefaultMapContainerOptions).value_or(fnd::Value::object());
    const fnd::Value container = {{"container_id", -1},
                                  {"profile_id", 0},
                                  {"container_type_id", "Map"},
                                  {"container_name", "Default"},
                                  {"options", options}};
    activeMapContainer_ = Container::initWithDictionary1(container);
    fnd::Log::info(fnd::format("container: %@", fnd::toPrettyJson(container)));
}

// Appends to localContainers_ without clearing it, so loadSavedState empties that list first; a
// second call without this would double the records. With no file both lists stay as the caller
// left them.
void AppDelegate::unarchiveLocalContainers() {
    const auto path = CacheFile::pathNamed(LocalContainersArchive::kFileName);
    const auto data = CacheFile::read(path);
    if (!data) {
        return;
    }
    // The class has to be registered before the decoder meets its name in the data.
    LocalContainersArchive::registerArchiveClass();
    const auto archive = fnd::KeyedUnarchiver::unarchiveObjectOfClass<LocalContainersArchive>(*data);
    if (!archive) {
        // The unreadable file is moved out of the way before the return, so its content is not
        // overwritten by the next save under the same name.
        const auto aside = CacheFile::moveAside(path);
        reportLocalContainersProblem("could not be decoded; moved aside to " +
                                     (aside ? aside->filename().string() : std::string("nowhere (removed)")));
        return;
    }
    *localContainersRaw_ = fnd::Value::array();
    for (const auto& entry : archive->localContainersRaw) {
        // A stored entry that is not a dictionary is no map view.
        if (!entry.is_object()) {
            continue;
        }
        // Both lists grow in the same step, so after loading, position n in one matches position n
        // in the other.
        localContainersRaw_->push_back(entry);
        localContainers_.push_back(Container::initWithDictionary1(entry));
    }
}

// Writes the raw list as a whole. Callers that have just changed it must look at the result if the
// list is to agree with the file, as saveLocalMapContainer does.
bool AppDelegate::archiveLocalContainers() {
    auto archive = std::make_shared<LocalContainersArchive>();
    archive->localContainersRaw =
        localContainersRaw_->is_array() ? *localContainersRaw_ : fnd::Value::array();
    if (CacheFile::write(CacheFile::pathNamed(LocalContainersArchive::kFileName), archive)) {
        return true;
    }
    reportLocalContainersProblem("could not be written; the previous file stays");
    return false;
}

// Returns the position the map had before its removal, so that a list on screen can drop the same
// row: with the ids 4, 7 and 9, removing 7 gives 1. An unknown id changes nothing and gives no
// value. The work is done on a copy, which then replaces the list through setLocalContainers.
std::optional<std::size_t> AppDelegate::removeLocalContainer(std::int32_t containerID) {
    auto items = localContainers_;
    const auto found = std::find_if(items.begin(), items.end(), [containerID](const auto& item) {
        return item && item->container_id() == containerID;
    });
    if (found == items.end()) {
        return std::nullopt;
    }
    // Position and record are both taken before the erase, which invalidates the iterator.
    const auto index = static_cast<std::size_t>(found - items.begin());
    const std::shared_ptr<Container> removed = *found;
    items.erase(found);
    setLocalContainers(std::move(items));
    // The stored list and its file belong to guest use, so they stay untouched while a user is
    // signed in. The file is rewritten only when an entry did leave the list.
    if (!userIsSignedIn() && eraseStoredLocalContainer(*removed)) {
        archiveLocalContainers();
    }
    return index;
}

// The stored list loses the maps an upload took while the records keep them,
// so the two lists need not match position for position: the stored map is
// found by what it is.
bool AppDelegate::eraseStoredLocalContainer(const Container& removed) {
    if (!localContainersRaw_->is_array()) {
        return false;
    }
    auto& raw = *localContainersRaw_;
    // Each dictionary is turned into a record first, so that both sides of the comparison are read
    // by the same rules. Id and name must both agree, and the first match is the one that goes.
    const auto stored = std::find_if(raw.begin(), raw.end(), [&removed](const fnd::Value& entry) {
        const auto record = Container::initWithDictionary1(entry);
        return record && record->container_id() == removed.container_id() && record->name() == removed.name();
    });
    if (stored == raw.end()) {
        return false;
    }
    raw.erase(stored);
    return true;
}

// Makes the wanted map active and tells the caller whether that happened. A guest's map is looked
// up in memory and the completion runs before this returns; a signed-in user's map is fetched in
// the background and the completion runs with the reply. If the delegate is gone by then, the
// completion is not called.
void AppDelegate::loadActiveMapContainer(const fnd::Value& containerId,
                                         std::function<void(bool)> completion) {
    auto finish = [completion](bool loaded) {
        if (completion) {
            completion(loaded);
        }
    };
    const std::int64_t wanted = fnd::integerValue(containerId);
    // A later load, of any kind, makes the answer of an earlier one stale.
    // Its caller still hears that nothing was loaded, so the answer comes
    // back unscoped and asks its ticket.
    activeMapContainerLoads_.renew();
    const fnd::ReplyScope::Ticket load = activeMapContainerLoads_.ticket();
    if (userIsSignedIn()) {
        // Server ids start at 1. A smaller one keeps the present view and just writes its settings
        // again.
        if (wanted < 1) {
            applyActiveMapContainerSettings();
            finish(false);
            return;
        }
        std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
        auto fetch = [containerId] {
            return Tallomir::initWithKey(fnd::AppConfig::apiKey())->getContainer(containerId);
        };
        auto show = [weakSelf, finish, containerId, load](auto container) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            // Tested before the container itself, so that a stale answer changes nothing, whether
            // it brought a map or not.
            if (!load.isCurrent()) {
                fnd::Log::info(fnd::format("saved map %@ arrived after a later load; not shown", containerId));
                finish(false);
                return;
            }
            if (!container) {
                fnd::Log::warning(
                    fnd::format("saved map %@ could not be loaded; the map stays as it is", containerId));
                finish(false);
                return;
            }
            self->makeContainerActive(container);
            finish(true);
        };
        fnd::postTaskAndReply(fnd::DispatchQueue::global(), std::move(fetch), std::move(show));
        return;
    }
    const auto found =
        std::find_if(localContainers_.begin(), localContainers_.end(),
                     [wanted](const auto& record) { return record && record->container_id() == wanted; });
    if (found == localContainers_.end()) {
        applyActiveMapContainerSettings();
        finish(false);
        return;
    }
    makeContainerActive(*found);
    finish(true);
}

// The container must not be null, as it is used at once. Its compatibility is checked before its
// settings are applied, and saveActiveMapContainer later asks for the result through isCompatible.
void AppDelegate::makeContainerActive(std::shared_ptr<Container> container) {
    activeMapContainer_ = std::move(container);
    activeMapContainer_->checkCompatibility();
    userDefaults_->setObject("should_center_on_location", 1);
    applyActiveMapContainerSettings();
}

void AppDelegate::applyActiveMapContainerSettings() {
    const auto settings = MapContainerSettings::forContainer(activeMapContainer_.get());
    for (const auto& [key, value] : settings.settings) {
        userDefaults_->setObject(key, value);
    }
    // Written out before the notification, so that an observer that reads the defaults finds the
    // settings of the new map.
    userDefaults_->synchronize();
    if (settings.forecastModelId) {
        fnd::NotificationCenter::defaultCenter().post("ForecastModelID",
                                                      fnd::Value(*settings.forecastModelId));
    }
}

// Takes one of three ways: a guest's map goes to the device, a new one is added to the profile, an
// existing one is updated. The completion hears false when nothing was saved, including the cases
// where nothing was sent.
void AppDelegate::saveActiveMapContainer(const std::string& name, bool asNew,
                                         std::function<void(bool saved)> completion) {
    auto finish = [completion](bool saved) {
        if (completion) {
            completion(saved);
        }
    };
    if (!activeMapContainer_ || !activeMapContainer_->options()) {
        // Nothing to build the options from (a server load found no view).
        fnd::Log::error("Got an error: there is no map view to save");
        showSaveFailure(fnd::LocalizedStrings::localizedString("The map could not be saved."));
        finish(false);
        return;
    }
    // A copy taken now: changes to the map while the request is under way do not reach the save.
    const fnd::Value options = activeMapContainer_->options()->dictionaryRepresentation();
    if (!userIsSignedIn()) {
        saveLocalMapContainer(name, options, finish);
        return;
    }

    std::string json;
    try {
        // Strict handling throws on text that is not valid UTF-8, so damaged names are not altered
        // silently; -1 writes the JSON on one line.
        json = options.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const std::exception& error) {
        fnd::Log::error(fnd::format("Got an error: %@", error.what()));
        finish(false);
        return;
    }
    fnd::Log::info(fnd::format("container options: %@", json));

    // Besides an explicit request, a view with id 0 has nothing on the server to update, and an
    // incompatible one is filed as a new map so that the stored original is not overwritten.
    const bool add =
        asNew || activeMapContainer_->container_id() == 0 || !activeMapContainer_->isCompatible();
    const std::int32_t containerId = activeMapContainer_->container_id();
    // The same view under the same name, sent again before the answer,
    // would be filed twice.
    const auto save = SaveInFlight::begin(add ? fnd::format("new map %@ %@", name, json)
                                              : fnd::format("map %d", containerId));
    if (!save) {
        finish(false);
        return;
    }
    kit::ProgressHUD::show();
    // Settled on the main thread before the work moves to the queue, so a profile opened during
    // the request does not change where the map goes.
    const fnd::Value profile = profileForNewSavedItem();
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    fnd::DispatchQueue::global().async([weakSelf, json, name, add, profile, containerId, finish, save] {
        const auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
        const auto status = add ? client->addContainerToProfile(profile, "Map", json, name)
                                : client->updateProfileContainer(containerId, json, name);
        fnd::MainLoop::main().post([weakSelf, status, name, finish, save] {
            // Ended before the delegate is looked up, since the mark must be released even if the
            // delegate no longer exists; otherwise the same save would stay refused.
            save->end();
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            // Code 0 means success. A missing status is treated as a failure.
            if (!status || status->statusCode() != 0) {
                self->showSaveFailure(mapSaveFailureText(status));
                finish(false);
                return;
            }
            self->showSaveConfirmation(name);
            finish(true);
        });
    });
}

// The profile viewed last wins if its id is not 0, then the active profile, and with neither of
// them the id is 0.
fnd::Value AppDelegate::profileForNewSavedItem() {
    const auto lastViewed = KRAPI::userDefaults()->objectForKey(kLastProfileViewedKey);
    if (lastViewed && fnd::integerValue(*lastViewed) != 0) {
        return *lastViewed;
    }
    const auto profile = KRAPI::sharedKRAPI()->activeProfile();
    return profile ? fnd::Value(profile->profileID()) : fnd::Value(0);
}

void AppDelegate::saveLocalMapContainer(const std::string& name, const fnd::Value& options,
                                        const std::function<void(bool)>& completion) {
    fnd::Log::info("save map container - anon");
    kit::ProgressHUD::show();
    // The id is the sequence number as getDefaultMapContainerName left it: once that has handed
    // out "Map 1", the number is 2.
    const fnd::Value stored = {{"container_id", userDefaults_->integerForKey(kMapContainerSeqKey)},
                               {"profile_id", 0},
                               {"container_type_id", "Map"},
                               {"options", options},
                               {"container_name", name}};
    // Appending to a JSON value that is neither an array nor null would throw, so anything else is
    // replaced by an empty list first.
    if (!localContainersRaw_->is_array()) {
        *localContainersRaw_ = fnd::Value::array();
    }
    localContainersRaw_->push_back(stored);
    if (!archiveLocalContainers()) {
        // The list keeps what the file holds, so that nothing is shown as
        // saved that a restart would lose.
        localContainersRaw_->erase(localContainersRaw_->end() - 1);
        showSaveFailure(fnd::LocalizedStrings::localizedString("The map could not be saved."));
        completion(false);
        return;
    }
    // The record follows once the file is written, so the screens do not list a map that exists in
    // memory alone.
    localContainers_.push_back(Container::initWithDictionary1(stored));
    showSaveConfirmation(name);
    if (leftSideMenuController_) {
        leftSideMenuController_->popToRootViewController(true);
    }
    completion(true);
}

// Shared by the guest's and the server save. It replaces the progress display that both put up,
// counts the new entry for the menu and, if the map screen has a view, sends the star flying.
void AppDelegate::showSaveConfirmation(const std::string& name) {
    std::optional<std::string> profileTitle;
    if (leftSideMenuController_) {
        profileTitle = leftSideMenuController_->activeProfileName();
    }
    // Without a side menu, or without a name for the profile, the message speaks of the
    // favourites.
    if (!profileTitle) {
        profileTitle = fnd::LocalizedStrings::localizedString("Favorites");
    }
    const auto star = gfx::Image::named(kSaveStarImageName);
    kit::ProgressHUD::showImage(star, fnd::format("%@ %@ %@", name,
                                                  fnd::LocalizedStrings::localizedString("added to Orvenly:"),
                                                  *profileTitle));

    ProfileSavedItems::raiseMenuEntryCount();
    if (mapSearchViewController_) {
        if (auto view = mapSearchViewController_->mapView()) {
            animateImageFromCenterToCorner(view, fnd::make<ui::ImageView>(star));
        }
    }
}

void AppDelegate::showSaveFailure(const std::string& text) {
    kit::ProgressHUD::showErrorWithStatus(text);
}

// Each call uses up a number, so it should be asked once per new map. With nothing stored it
// returns "Map 1" and stores 2; the next call returns "Map 2" and stores 3.
std::string AppDelegate::getDefaultMapContainerName() {
    const std::int64_t sequence = userDefaults_->integerForKey(kMapContainerSeqKey);
    userDefaults_->setObject(kMapContainerSeqKey, sequence == 0 ? 2 : sequence + 1);
    userDefaults_->synchronize();
    return fnd::format("%@ %ld", fnd::LocalizedStrings::localizedString("Map"), sequence == 0 ? 1 : sequence);
}

// The region depends on the screen's present size and orientation, so the same centre and zoom
// level give another region after the device has turned.
maps::CoordinateRegion AppDelegate::getRegion(const maps::Coordinate& center, unsigned zoomLevel) {
    return MapZoomRegion::regionForCenter(center, zoomLevel,
                                          Utils::getCurrentScreenBoundsDependOnOrientation().size);
}

void AppDelegate::manuallySaveMapRegionToDisk(float latitude, float longitude, int zoomLevel) {
    // A negative level is raised to 0 before the cast; -1 as an unsigned number would be
    // 4294967295.
    const auto region = getRegion({latitude, longitude}, static_cast<unsigned>(std::max(zoomLevel, 0)));
    userDefaults_->setData("savedMapRegion", MapZoomRegion::bytes(region));
    userDefaults_->synchronize();
}

void AppDelegate::animateImageFromCenterToCorner(const std::shared_ptr<ui::View>& view,
                                                 const std::shared_ptr<ui::ImageView>& imageView) {
    // The task holds both views strongly, so they exist when it runs three seconds later, even if
    // the screen has been closed by then.
    ui::Animator::runAfter(3.0, [view, imageView] {
        view->addSubview(imageView);
        // Set after the image has been added, and in the view's own coordinates, hence bounds and
        // not frame.
        imageView->setCenter(view->bounds().center());
        // The flight is measured on the superview where there is one, and on the view itself
        // otherwise, so the null case needs no separate path.
        const auto superview = view->superview();
        const gfx::Rect area = superview ? superview->frame() : view->frame();
        const gfx::Point areaCenter = superview ? superview->center() : view->center();
        ui::LayerAnimation flyX;
        flyX.keyPath = "position.x";
        flyX.values = {areaCenter.x, area.origin.x};
        flyX.duration = 1.5;
        imageView->layer().addAnimation(flyX, "basic0");
        ui::LayerAnimation flyY;
        flyY.keyPath = "position.y";
        // Ends 35 points above the area's top edge: with an origin at y = 64 the star flies to 29.
        // Both axes take the same 1.5 seconds as the shrinking below, so the three movements end
        // together.
        flyY.values = {areaCenter.y, area.origin.y - 35};
        flyY.duration = 1.5;
        imageView->layer().addAnimation(flyY, "basic1");
        ui::View::animate(
            1.5,
            [view, imageView] {
                imageView->setTransform(gfx::AffineTransform::scaling(0.5, 0.5));
                view->layoutIfNeeded();
            },
            [imageView](bool) { imageView->removeFromSuperview(); });
    });
}

// Sends the guest's maps to the profile viewed last. The completion gets the number of maps added
// and the number refused; it is not called when there is nothing to send, nobody is signed in, no
// profile is known or an upload is already running.
void AppDelegate::uploadLocalContainers(std::function<void(std::size_t, std::size_t)> completion) {
    const auto lastViewed = userDefaults_->objectForKey(kLastProfileViewedKey);
    const std::int64_t profileId = lastViewed ? fnd::integerValue(*lastViewed) : 0;
    if (!localContainersRaw_->is_array() || localContainersRaw_->empty() || !userIsSignedIn() ||
        profileId == 0) {
        return;
    }
    // Every token check asks for an upload; one that comes while another is
    // under way would send the same maps again, and the server keeps both.
    const auto save = SaveInFlight::begin("the maps saved as a guest");
    if (!save) {
        return;
    }
    // The worker gets a copy; the main thread may add or delete maps while
    // it runs, and only the maps the server took leave the list afterwards.
    const fnd::Value pending = *localContainersRaw_;
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    fnd::DispatchQueue::global().async([weakSelf, pending, profileId, completion, save] {
        const auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
        std::vector<fnd::Value> added;
        // The maps go out one after another, and a refused one does not stop the rest. It stays in
        // the list and is sent again with the next upload.
        for (const auto& entry : pending) {
            const auto record = Container::initWithDictionary1(entry);
            const auto status = client->addContainerToProfile(*record, profileId);
            if (status && status->statusCode() == 0) {
                added.push_back(entry);
            } else {
                fnd::Log::warning(
                    fnd::format("saved map \"%@\" was not added to the profile; it stays on the device",
                                fnd::textForKey(entry, "container_name")));
            }
        }
        fnd::MainLoop::main().post([weakSelf, added, pending, completion, save] {
            save->end();
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            // With nothing accepted the list is unchanged, so the file is not written again.
            if (!added.empty()) {
                fnd::Value remaining = fnd::Value::array();
                // Walks the list as it is now, not the copy that was sent, and compares whole
                // entries. If A, B and C were sent, B was refused and D was saved meanwhile, B and
                // D remain and the completion hears 2 and 1.
                for (const auto& entry : *self->localContainersRaw_) {
                    if (std::find(added.begin(), added.end(), entry) == added.end()) {
                        remaining.push_back(entry);
                    }
                }
                *self->localContainersRaw_ = std::move(remaining);
                self->archiveLocalContainers();
            }
            if (completion) {
                completion(added.size(), pending.size() - added.size());
            }
        });
    });
}
