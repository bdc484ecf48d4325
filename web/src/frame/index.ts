export * from './gate';
export * from './fleet';
export * from './root';
export * from './chords/chord';
export {
  ChordContext,
  ChordProvider,
  useChord,
  useChordRegistry,
  type ChordRegistry,
} from './chords/chord-provider';
export { KeyboardCheatsheet } from './chords/keyboard-cheatsheet';
export * from './chords/cli-mirror';
export * from './chords/operator-actions';
export { SURFACE_CHORDS, SurfaceChords, CliMirrorChord } from './chords/surface-chords';
export * from './palette/palette-commands';
export * from './palette/palette-frecency';
export { CommandPalette, type CommandPaletteProps } from './palette/command-palette';
export { usePaletteKey } from './palette/use-palette-key';
export { usePaletteCommands } from './palette/use-palette-commands';
export * from './shell/frame-model';
export { useIsNarrowViewport, useSettingsShortcut } from './shell/frame-hooks';
export { AppShell, type AppShellProps, type BottomDockConfig } from './shell/app-shell';
export { Titlebar, type TitlebarProps } from './shell/titlebar';
export { TitlebarIconButton } from './shell/titlebar-icon-button';
export { WindowControls } from './shell/window-controls';
export { ActivityBar } from './shell/activity-bar';
export { StatusBar } from './shell/status-bar';
export { BottomDock, DockBadge } from './shell/bottom-dock';
export { Breadcrumb } from './shell/breadcrumb';
export { SimpleDropdown, SimpleDropdownItem } from './shell/simple-dropdown';
export { AnnouncementBar } from './shell/announcement-bar';
export * from './help/feedback';
export { HelpFeedbackModal, type HelpFeedbackModalProps } from './help/help-feedback-modal';
export { NorvHelpFeedback, type NorvHelpFeedbackProps } from './help/norv-help-feedback';
export * from './help/help-hooks';
export * from './onboarding/journeys';
export * from './onboarding/norv-welcome';
export { useFirstVisit } from './onboarding/use-first-visit';
export { OnboardingProvider, useNorvOnboarding, type NorvOnboarding } from './onboarding/onboarding-provider';
export { WelcomeModal, type WelcomeModalProps } from './onboarding/welcome-modal';
export {
  OnboardingSequence,
  type OnboardingSequenceProps,
  type BridgeStepProps,
} from './onboarding/onboarding-sequence';
export { JourneyController, type JourneyControllerProps } from './onboarding/journey-controller';
export { CoachMark, type CoachMarkProps } from './onboarding/coach-mark';
export { SampleDataNotice } from './onboarding/sample-data-notice';
export { useDetailRouteId } from './routing/use-detail-route-id';
