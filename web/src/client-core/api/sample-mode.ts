// The onboarding journeys switch sample mode on so a new user sees a populated
// console. It lives in memory only: any full page load clears it.
let isSampleActive = false;

export function isOnboardingSampleActive(): boolean {
  return isSampleActive;
}

export function setOnboardingSample(active: boolean): void {
  isSampleActive = active;
}
