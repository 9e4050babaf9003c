#include "tools/standin-server/ServiceCatalog.h"

#include <memory>

#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/AdService.h"
#include "tools/standin-server/AlertService.h"
#include "tools/standin-server/AnalyticsService.h"
#include "tools/standin-server/BulletinService.h"
#include "tools/standin-server/CommunitySiteService.h"
#include "tools/standin-server/ContainerService.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/FaultControl.h"
#include "tools/standin-server/GraphService.h"
#include "tools/standin-server/HelpSiteService.h"
#include "tools/standin-server/ImageryService.h"
#include "tools/standin-server/LegendService.h"
#include "tools/standin-server/LogService.h"
#include "tools/standin-server/MapService.h"
#include "tools/standin-server/MemberService.h"
#include "tools/standin-server/ModelService.h"
#include "tools/standin-server/OnsiteBubbleService.h"
#include "tools/standin-server/OnsiteReportService.h"
#include "tools/standin-server/OperationalForecastService.h"
#include "tools/standin-server/PagesService.h"
#include "tools/standin-server/PlaceholderImageService.h"
#include "tools/standin-server/ProfileService.h"
#include "tools/standin-server/RequestLogControl.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/SessionService.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"
#include "tools/standin-server/SstService.h"
#include "tools/standin-server/TideService.h"
#include "tools/standin-server/TrackingService.h"
#include "tools/standin-server/WebHostService.h"

namespace standin {

// Meant to run once per server. A second call would append a second set with an account store of
// its own: the session routes would move to the new service, while Server::service() would go on
// returning the first one.
void ServiceCatalog::installAll(Server& server, const DataSet& data) {
    // Made once and shared: the spots are read-only, and the accounts are the
    // one place where a sign-in, a profile and an alert meet.
    auto spots = SpotCatalog::fromDataSet(data);
    // One store goes to each service that deals with accounts. Giving one of them a separate store
    // would hide from it the sessions that SessionService opens and the users signed in there.
    auto accounts = std::make_shared<AccountStore>(data, spots);

    // setRoute() replaces an existing route, so if two services register the same path that way,
    // the later line wins. Check for shared paths before moving a line.
    server.addService(std::make_shared<SessionService>(data, accounts));
    server.addService(std::make_shared<SpotService>(spots, accounts));
    server.addService(std::make_shared<ProfileService>(data, spots, accounts));
    server.addService(std::make_shared<AlertService>(spots, accounts));
    server.addService(std::make_shared<AdService>(data));
    server.addService(std::make_shared<LogService>());
    server.addService(std::make_shared<MemberService>(accounts));
    server.addService(std::make_shared<OnsiteReportService>(data));
    server.addService(std::make_shared<OnsiteBubbleService>());
    server.addService(std::make_shared<PagesService>(data));
    server.addService(std::make_shared<HelpSiteService>());
    server.addService(std::make_shared<CommunitySiteService>());
    server.addService(std::make_shared<AnalyticsService>());
    server.addService(std::make_shared<TideService>(spots));
    server.addService(std::make_shared<TrackingService>());
    server.addService(std::make_shared<SstService>());
    server.addService(std::make_shared<ImageryService>());
    server.addService(std::make_shared<WebHostService>(data));
    // Routes under Server::kControlPrefix are exempt from faults, so a control placed there stays
    // reachable even while a "*" fault is active.
    server.addService(std::make_shared<FaultControl>());
    server.addService(std::make_shared<RequestLogControl>());

    // Pictures, forecasts, bulletins and saved maps. Every forecast comes
    // from the same weather as the observations, so that they agree.
    server.addService(std::make_shared<GraphService>(spots, accounts));
    server.addService(std::make_shared<MapService>(spots, accounts));
    server.addService(std::make_shared<LegendService>());
    server.addService(std::make_shared<ModelService>(spots, accounts));
    server.addService(std::make_shared<OperationalForecastService>(data, spots));
    server.addService(std::make_shared<BulletinService>(data, spots));
    server.addService(std::make_shared<ContainerService>(accounts));
    // Last: it stands back for any route another service already answers.
    server.addService(std::make_shared<PlaceholderImageService>());
}

} // namespace standin
