export interface WelcomeShortcut {
  label: string;
  shortcut: string;
}

export interface WelcomeContent {
  eyebrow: string;
  title: string;
  description: string;
  firstRunSteps: string[];
  sampleData?: { description: string; checkboxLabel: string };
  note?: string;
  shortcuts: WelcomeShortcut[];
  primaryLabel: string;
}

export const NORV_WELCOME: WelcomeContent = {
  eyebrow: 'Norv',
  title: 'Welcome to Norv',
  description:
    'Norv watches the HL7 messages in your interface folders and flags content-level failures that uptime dashboards miss, such as a medication order with no drug code. A person reviews every finding.',
  firstRunSteps: [
    'Open the review queue for a watched feed.',
    'Compare the message before and after the proposed fix.',
    'Approve or reject it. Nothing changes until you decide.',
  ],
  sampleData: {
    description:
      'Uses sample findings from a demo pharmacy interface. No live traffic needed. Clear this to add your own folder in Sources.',
    checkboxLabel: 'Use sample data',
  },
  note: 'Free public beta. AI features are optional and use your own API key.',
  shortcuts: [{ label: 'Open command palette', shortcut: 'mod+K' }],
  primaryLabel: 'Review a finding',
};
