import { InspectDetailRoute } from '@/investigation';
import { DETAIL_ROUTE_PLACEHOLDER_ID } from '@/client-core';

// One page serves every id: the shell answers any "/inspect/<id>" address with it, and
// the screen reads the id from the address.
export const dynamicParams = false;

export function generateStaticParams() {
  return [{ id: DETAIL_ROUTE_PLACEHOLDER_ID }];
}

export default function InspectDetailRoutePage() {
  return <InspectDetailRoute />;
}
