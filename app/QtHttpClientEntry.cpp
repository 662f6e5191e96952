// The entry point of the module libspindl-network.so.

#include "app/HttpClientModule.h"
#include "app/QtHttpClient.h"

#include <new>

SPINDL_MODULE_ENTRY spindl::titles::HttpClient* spindl_new_http_client() noexcept
{
    return new (std::nothrow) spindl::app::QtHttpClient();
}
