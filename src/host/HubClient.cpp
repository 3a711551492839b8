/*
 * Ignores a failed request unless the window overrides this.
 */
#include "HubClient.h"

void HubClient::requestFailed(int)
{
}
