import { SignInScreen } from '@/frame';

export default function SignInPage() {
  return <SignInScreen />;
}
